// `stampede level`: the level inspector. Builds a level as the level to play next, on a copy of
// a store file (never written) or a fresh store, and prints what was built.
#include "app/Commands.h"
#include "game/level/LevelInspector.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace app {

namespace {

struct LevelOptions {
  int level = 0;
  std::string range;
  std::string storeFile;
  std::string assets;
  int64_t seed = -1;
  bool json = false;
  bool bonus = false;
  bool verbose = false;
};

bool parseRange(const std::string& text, int& a, int& b) {
  const auto dash = text.find('-');
  if (dash == std::string::npos) return false;
  try {
    size_t used = 0;
    a = std::stoi(text.substr(0, dash), &used);
    if (used != dash) return false;
    const std::string rest = text.substr(dash + 1);
    b = std::stoi(rest, &used);
    if (used != rest.size()) return false;
  } catch (const std::exception&) {
    return false;
  }
  return a >= 1 && b >= a && b - a < 100000;
}

int run(const LevelOptions& o) {
  if (!o.verbose) pf::log::setConsoleLevel(spdlog::level::warn);
  if (!o.assets.empty()) pf::setResourcesRoot(o.assets);
  int first = o.level, last = o.level;
  if (!o.range.empty() && !parseRange(o.range, first, last)) {
    std::fprintf(stderr, "level: --range wants A-B with 1 <= A <= B, got '%s'\n", o.range.c_str());
    return 2;
  }
  if (o.range.empty() && o.level < 1) {
    std::fprintf(stderr, "level: give a level number from 1, or --range A-B\n");
    return 2;
  }
  pf::MemoryStore base;
  if (!o.storeFile.empty()) {
    const auto res = pf::SqliteStore::copyInto(o.storeFile, base);
    if (!res.ok()) {
      std::fprintf(stderr, "level: cannot read store '%s': %s\n", o.storeFile.c_str(), res.error.c_str());
      return 1;
    }
  }
  const bool asJson = o.json || !o.range.empty();
  // A range is one run: its seed (given, or the clock's now) gives each level a seed of its own,
  // which that level's line reports, so `level N --seed S` rebuilds any one of them.
  const uint32_t runSeed =
      o.seed >= 0 ? static_cast<uint32_t>(o.seed) : static_cast<uint32_t>(static_cast<uint64_t>(pf::SystemClock().nowMs()));
  for (int64_t level = first; level <= last; ++level) {  // 64-bit: last may be INT_MAX
    LevelInspectOptions opt;
    opt.level = static_cast<int>(level);
    if (!o.range.empty()) opt.seed = levelSeed(runSeed, static_cast<int>(level));
    else if (o.seed >= 0) opt.seed = static_cast<uint32_t>(o.seed);
    opt.bonus = o.bonus;
    const auto described = inspectLevel(base, opt);
    if (asJson) std::printf("%s\n", dumpJson(described).c_str());
    else std::printf("%s", describeLevel(described).c_str());
    if (described.contains("error")) return 1;
  }
  return 0;
}

}  // namespace

CommandRun addLevelCommand(CLI::App& root) {
  auto opt = std::make_shared<LevelOptions>();
  CLI::App* cmd = root.add_subcommand("level", "build a level without a window and print how it is made (designer tool)");
  cmd->add_option("N", opt->level, "level number (the level to play next)");
  cmd->add_option("--range", opt->range, "levels A-B, one JSON object per line");
  cmd->add_option("--store", opt->storeFile, "store file to start from (read only; a copy is used)");
  cmd->add_option("--seed", opt->seed,
                  "seed of the generators' clock and the shared generator; with --range, of the run, "
                  "which gives each level its own seed (shown on its line)")->check(CLI::Range(int64_t{0}, int64_t{4294967295}));
  cmd->add_option("--assets", opt->assets, "assets folder (default: the game's)");
  cmd->add_flag("--json", opt->json, "print JSON");
  cmd->add_flag("--bonus", opt->bonus, "build the bonus level as if one were due");
  cmd->add_flag("--verbose", opt->verbose, "show the build's diagnostic log on stderr");
  return [opt] { return run(*opt); };
}

}  // namespace app
