/*
 * Steps a scene without a window, feeding it scripted pointer input and a clock that moves only
 * with the frames. Scripted actions wait in a multimap keyed by frame number; each step applies
 * those due, advances the clock, then runs the frame. The constructor installs the runner's clock
 * through setClock and the destructor clears it.
 */
#include "platform/runner/HeadlessRunner.h"

#include "platform/core/Random.h"

#include <cmath>

namespace pf {

HeadlessRunner::HeadlessRunner(const HeadlessRunnerDef& def)
    : clock_(def.clockStartMs), stepSec_(def.stepSec) {
  scene_.screen().resize(def.screenWidth, def.screenHeight);
  seedSharedRandom(def.seed);
  setClock(&clock_);
}

HeadlessRunner::~HeadlessRunner() { setClock(nullptr); }

void HeadlessRunner::pressAt(int64_t f, glm::vec2 p) {
  if (!muted_) script_.insert({f, {PointerAction::Kind::Press, p}});
}
void HeadlessRunner::releaseAt(int64_t f, glm::vec2 p) {
  if (!muted_) script_.insert({f, {PointerAction::Kind::Release, p}});
}
void HeadlessRunner::moveAt(int64_t f, glm::vec2 p) {
  if (!muted_) script_.insert({f, {PointerAction::Kind::Move, p}});
}

// Scripts no release, so the caller adds one with releaseAt. From 10 to 14, frame 10 presses at
// path(0) and frame 12 moves to path(0.5).
void HeadlessRunner::dragAt(int64_t from, int64_t to, const std::function<glm::vec2(float)>& path) {
  pressAt(from, path(0.0f));
  for (int64_t f = from + 1; f <= to; ++f) {
    const float t = to > from ? static_cast<float>(f - from) / static_cast<float>(to - from) : 1.0f;
    moveAt(f, path(t));
  }
}

void HeadlessRunner::stepOnce() {
  const int64_t next = scene_.time().frameCount + 1;
  // Equal keys keep insertion order, so a press scripted before a move in one frame is applied
  // first.
  auto [b, e] = script_.equal_range(next);
  for (auto it = b; it != e; ++it) {
    const PointerAction& a = it->second;
    switch (a.kind) {
      case PointerAction::Kind::Press: scene_.input().press(a.position); break;
      case PointerAction::Kind::Release: scene_.input().release(a.position); break;
      case PointerAction::Kind::Move: scene_.input().moveTo(a.position); break;
    }
  }
  script_.erase(b, e);
  clock_.advance(static_cast<int64_t>(std::lround(stepSec_ * 1000.0f)));
  scene_.frame(stepSec_);
}

void HeadlessRunner::runFrames(int64_t n) {
  for (int64_t i = 0; i < n; ++i) stepOnce();
}

// pred is asked only after a step, so a condition that already holds still costs one frame.
bool HeadlessRunner::runUntil(const std::function<bool()>& pred, int64_t maxFrames) {
  for (int64_t i = 0; i < maxFrames; ++i) {
    stepOnce();
    if (pred()) return true;
  }
  return false;
}

}  // namespace pf
