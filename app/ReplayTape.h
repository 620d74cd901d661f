#pragma once
// What a play run does for `--record FILE` and for `stampede replay`: around the front end that
// runs it, it keeps the store as the run found it, every pointer event and the lines printed,
// and writes the record when the run ends; or, replaying, it feeds the record's events into the
// scene and mutes the automatic player, which then only watches.
#include "app/Replay.h"

#include <memory>
#include <string>

namespace pf {
class HeadlessRunner;
class InputPlayback;
class InputRecorder;
class KeyValueStore;
class Scene;
}  // namespace pf

namespace app {

struct TapeDef {
  std::string recordFile;             // "" records nothing
  const RunRecord* replay = nullptr;  // set when the run is a replay of this record
  std::string mode;                   // "levels", "frames" or "window"
  nlohmann::json options = nlohmann::json::object();
  std::string adSettings{}, remoteConfig{};  // the documents the run reads at start
};

class RunTape {
public:
  explicit RunTape(TapeDef def);
  ~RunTape();
  RunTape(const RunTape&) = delete;
  RunTape& operator=(const RunTape&) = delete;

  bool replaying() const { return def_.replay != nullptr; }
  bool recording() const { return !def_.recordFile.empty(); }
  // The store is open and nothing has read it yet.
  void storeOpened(const pf::KeyValueStore& store);
  // The scene is built and has not run a frame; runner: the headless one, whose script the
  // replay mutes (nullptr for a window).
  void sceneBuilt(pf::Scene& scene, int64_t clockStartMs, pf::HeadlessRunner* runner);
  // Prints a line of the run's output (stdout) and keeps it for the record.
  void line(const std::string& text);
  // The run is over: writes the record, or says whether the replay ended where the record did.
  // Returns the exit status to add: 0, or 5 when the record could not be written or the replay
  // ended elsewhere.
  int finish(const pf::Scene& scene);

private:
  TapeDef def_;
  RunRecord record_;
  std::unique_ptr<pf::InputRecorder> recorder_;
  std::unique_ptr<pf::InputPlayback> playback_;
  pf::Scene* scene_ = nullptr;
};

}  // namespace app
