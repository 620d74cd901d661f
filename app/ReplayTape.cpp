/*
 * Captures a run into a RunRecord or checks a replay against one, depending on the TapeDef. The
 * calls come in the order storeOpened, sceneBuilt, line as output appears, then finish, and
 * record_ gathers the data across them. If a replay and a record file are both set, the replay
 * wins and no file is written.
 */
#include "app/ReplayTape.h"

#include "platform/resource/Resources.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/runner/InputRecord.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

#include <fmt/format.h>

#include <cstdio>

namespace app {

RunTape::RunTape(TapeDef def) : def_(std::move(def)) {}
// Defined here, where InputRecorder and InputPlayback are complete types; the header only declares
// them, and unique_ptr needs the full type to delete.
RunTape::~RunTape() = default;

void RunTape::storeOpened(const pf::KeyValueStore& store) {
  if (recording()) record_.store = store.snapshot();
}

void RunTape::sceneBuilt(pf::Scene& scene, int64_t clockStartMs, pf::HeadlessRunner* runner) {
  scene_ = &scene;
  if (replaying()) {
    if (runner) runner->muteScript(true);
    playback_ = std::make_unique<pf::InputPlayback>(scene, def_.replay->events);
    return;
  }
  if (!recording()) return;
  record_.version = gameVersion();
  record_.content = contentFingerprint(pf::resources().root());
  record_.mode = def_.mode;
  record_.options = def_.options;
  record_.clockStartMs = clockStartMs;
  record_.screenWidth = scene.screen().width;
  record_.screenHeight = scene.screen().height;
  record_.adSettings = def_.adSettings;
  record_.remoteConfig = def_.remoteConfig;
  recorder_ = std::make_unique<pf::InputRecorder>(scene);
}

void RunTape::line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  // Kept in a replay too, because finish compares these lines with the record's.
  record_.lines.push_back(text);
}

int RunTape::finish(const pf::Scene& scene) {
  const int64_t frames = scene.time().frameCount;
  const uint64_t hash = scene.stateHash();
  if (replaying()) {
    // The record is borrowed through a plain pointer, so its owner must keep it alive until this
    // point.
    const RunRecord& r = *def_.replay;
    std::string differs;
    if (frames != r.frames) differs += fmt::format(" {} frames where the record has {};", frames, r.frames);
    if (hash != r.stateHash) differs += fmt::format(" state hash {:016x} where the record has {:016x};", hash, r.stateHash);
    if (record_.lines != r.lines) differs += " other lines than the record's;";
    if (playback_ && playback_->applied() != playback_->total())
      differs += fmt::format(" {} of {} recorded events applied;", playback_->applied(), playback_->total());
    if (differs.empty()) {
      std::fprintf(stderr, "replay: the same end as the record: %lld frames, state hash %016llx\n",
                   static_cast<long long>(frames), static_cast<unsigned long long>(hash));
      return 0;
    }
    // Each difference ends in a semicolon, so the last one is dropped before printing.
    differs.pop_back();
    std::fprintf(stderr, "replay: the run ended elsewhere than the record:%s\n", differs.c_str());
    return 5;
  }
  // Without a call to sceneBuilt there is no recorder, and the run ends with status 0 and no file.
  if (!recording() || !recorder_) return 0;
  record_.events = recorder_->events();
  recorder_.reset();
  record_.frames = frames;
  record_.stateHash = hash;
  const std::string error = writeRecord(def_.recordFile, record_);
  if (error.empty()) return 0;
  std::fprintf(stderr, "stampede: the record was not kept: %s\n", error.c_str());
  return 5;
}

}  // namespace app
