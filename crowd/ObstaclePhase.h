#pragma once
// One phase of an obstacle's motion and the chain that runs phases one after another.
//
// A phase is one tween: its target is taken from the object's value when the phase starts
// (after its delay), it moves over a duration with an easing curve, and when it ends it starts
// the next phase, inheriting the time the tween overshot by, so an endless cycle keeps exact
// time and lands on exact targets (no drift however long it runs).
//
// Phases are built when they are scheduled (not stored), because a few obstacles change what
// the next phase measures as they go (the stabbing wall's sign, the spike pit's origin).
#include "platform/scene/ObjectRef.h"
#include "platform/tween/Tween.h"

#include <glm/vec3.hpp>

#include <functional>
#include <string>

namespace pf {
class Component;
class GameObject;
}  // namespace pf

enum class PhaseProperty : uint8_t { Position, Rotation, Scale };

struct ObstaclePhase {
  PhaseProperty property = PhaseProperty::Position;
  pf::Space space = pf::Space::Local;
  glm::vec3 to{0.0f};
  bool relative = true;         // to is added to the value read when the phase starts
  uint8_t axes = pf::AxisAll;   // position and scale: the components the phase changes
  pf::RotateMode mode = pf::RotateMode::Fast;
  float durationSec = 1.0f;
  pf::Ease ease = pf::kDefaultEase;
  float delaySec = 0.0f;
  float waitAfterSec = 0.0f;    // a pause after the phase ends, before the next one is made
  pf::ObjectRef part{};         // the moved object; null: the obstacle's own object
};

// Runs phases 0..count-1 of `build` in order, wrapping back to 0 when `repeat` is set.
// Several chains of the same cycle may run at once (a self-running trap that is also fired
// by a button). The chain dies with the moved object; nothing runs after the owner is gone.
class PhaseCycle {
public:
  std::function<ObstaclePhase(int)> build;
  int count = 0;
  bool repeat = true;
  int loopTo = 0;  // the phase that follows the last one
  std::function<void(int)> onPhaseStart;  // optional: called as each phase is made

  // False, with one log line naming the obstacle, when a phase would last zero or less (an
  // endless chain of empty tweens would never leave the frame) or moves nothing; the obstacle
  // then stays still.
  bool check(const pf::Component& owner, const char* kind) const;
  // The same test without the log line: why the phases cannot run, or empty.
  std::string fault(const pf::Component& owner) const;
  // Makes phase i now.
  void run(pf::Component& owner, int i);

private:
  void next(pf::Component& owner, int i);
};

// True while at least one of the owner's phase chains has a tween running (tests and tools).
bool obstacleMoving(const pf::GameObject& obj);
