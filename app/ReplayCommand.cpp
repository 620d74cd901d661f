// `stampede replay FILE [--window]`: a record played back on a fresh copy of the store it was
// made on, headless or in a window, and checked against how the recorded run ended.
#include "app/Commands.h"
#include "app/Replay.h"
#include "platform/resource/Resources.h"
#include "platform/store/DataDir.h"
#include "platform/store/SqliteStore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

struct ReplayOptions {
  std::string file;
  bool window = false;
  int fromLevel = 0;
  std::string assets;
};

// Exit status of a record this game will not play: another version or other content.
constexpr int kRefused = 6;

// A fresh folder for the replay's store and documents, gone when the replay ends.
struct ScratchFolder {
  // Stays empty when mkdtemp fails; run tests for that, and the destructor then removes nothing.
  fs::path path;
  ScratchFolder() {
    // mkdtemp overwrites the six X in place with the name it made, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "stampede-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    // Taking an error code keeps remove_all from throwing inside a destructor; a folder it cannot
    // delete is left behind without a message.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

bool writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Rebuilds the recorded run's surroundings in a scratch folder and hands them to playRecord, whose
// status it returns. The refusal comes before the folder is made, so a record that does not fit
// leaves nothing on disk. Status 1 also covers a scratch folder, store or document that could not
// be made.
int run(const ReplayOptions& o) {
  std::string error;
  const std::optional<RunRecord> record = readRecord(o.file, &error);
  if (!record) {
    std::fprintf(stderr, "replay: %s\n", error.c_str());
    return 1;
  }
  const fs::path assets = o.assets.empty() ? pf::defaultAssetsRoot() : fs::path(o.assets);
  if (const std::string why = replayRefusal(*record, assets); !why.empty()) {
    std::fprintf(stderr, "replay: %s; not replayed\n", why.c_str());
    return kRefused;
  }
  // Has to live until playRecord has returned, since the paths in place point into it.
  ScratchFolder scratch;
  if (scratch.path.empty()) {
    std::fprintf(stderr, "replay: no temporary folder\n");
    return 1;
  }
  {
    // The block destroys this store object before playRecord is given the same folder to work in.
    pf::SqliteStore store;
    if (!store.open(pf::storePath(scratch.path))) {
      std::fprintf(stderr, "replay: cannot make the record's store in %s\n", scratch.path.string().c_str());
      return 1;
    }
    store.beginTransaction();
    for (const auto& [key, value] : record->store) store.set(key, value);
    if (!store.endTransaction()) {
      std::fprintf(stderr, "replay: cannot write the record's store\n");
      return 1;
    }
  }
  ReplayPlace place{.dataDir = scratch.path.string(),
                    .assets = assets.string(),
                    .adSettingsFile = (scratch.path / "ad-networks.json").string(),
                    .remoteConfigFile = {},
                    .window = o.window,
                    .fromLevel = o.fromLevel};
  if (!writeText(place.adSettingsFile, record->adSettings)) return 1;
  // An empty document means none was applied, so the path stays empty instead of naming an empty
  // file; the ad settings are written in either case.
  if (!record->remoteConfig.empty()) {
    place.remoteConfigFile = (scratch.path / "remote-config.json").string();
    if (!writeText(place.remoteConfigFile, record->remoteConfig)) return 1;
  }
  return playRecord(*record, place);
}

}  // namespace

// CLI11 keeps references to the option fields and fills them when it parses, after this function
// has returned. The shared pointer captured by the returned callable keeps them alive, so that
// callable must outlive the parse.
CommandRun addReplayCommand(CLI::App& root) {
  auto opt = std::make_shared<ReplayOptions>();
  CLI::App* cmd = root.add_subcommand(
      "replay", "play a run's record (`--record FILE`) back and check that it ends where the run did");
  cmd->add_option("FILE", opt->file, "the record")->required();
  cmd->add_flag("--window", opt->window, "watch it in a window (default: headless)");
  cmd->add_option("--from-level", opt->fromLevel,
                  "with --window, a record of whole levels: run at full speed until this level, then show it");
  cmd->add_option("--assets", opt->assets, "assets folder (default: the game's); its content must be the record's");
  cmd->footer("Exit status: 0 the same end as the record; 5 it ended elsewhere; 6 the record is of another game "
              "version or other content (not replayed); 1 the record cannot be read.");
  return [opt] { return run(*opt); };
}

}  // namespace app
