#pragma once
// Runs a scene without a window: fixed real step per frame, a given screen size and scripted
// pointer input. Every game test drives the game through one of these.
#include "platform/core/Clock.h"
#include "platform/scene/Scene.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace pf {

struct PointerAction {
  enum class Kind { Press, Release, Move } kind = Kind::Move;
  glm::vec2 position{0};
};

struct HeadlessRunnerDef {
  float stepSec = 1.0f / 60.0f;  // real seconds per frame
  int screenWidth = 540;
  int screenHeight = 960;
  uint32_t seed = 1;              // seeds the shared random source
  int64_t clockStartMs = 1'700'000'000'000;  // wall clock that advances with the frames
};

class HeadlessRunner {
public:
  explicit HeadlessRunner(const HeadlessRunnerDef& def = {});
  ~HeadlessRunner();
  HeadlessRunner(const HeadlessRunner&) = delete;
  HeadlessRunner& operator=(const HeadlessRunner&) = delete;

  Scene& scene() { return scene_; }
  ManualClock& clock() { return clock_; }
  int64_t frame() const { return scene_.time().frameCount; }

  // Scripted input, applied at the start of the given frame (frame numbers count from 1).
  void pressAt(int64_t frame, glm::vec2 pos);
  void releaseAt(int64_t frame, glm::vec2 pos);
  void moveAt(int64_t frame, glm::vec2 pos);
  // Holds from `from` to `to` (inclusive), moving along path(t) with t in [0, 1].
  void dragAt(int64_t from, int64_t to, const std::function<glm::vec2(float)>& path);
  // While muted, scripted input is dropped: a replay's pointer comes from its record, and the
  // automatic player that made the record only watches.
  void muteScript(bool muted) { muted_ = muted; }

  void runFrames(int64_t n);
  // Runs until pred() is true after a frame or maxFrames have run; returns whether pred held.
  bool runUntil(const std::function<bool()>& pred, int64_t maxFrames);

private:
  void stepOnce();
  Scene scene_;
  ManualClock clock_;
  float stepSec_;
  std::multimap<int64_t, PointerAction> script_;
  bool muted_ = false;
};

}  // namespace pf
