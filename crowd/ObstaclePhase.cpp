/*
 * Plays an obstacle's movement as a chain of tweened phases. run builds phase i and starts its
 * tween; the tween's completion calls next, which picks the following index and calls run again,
 * at once or after a wait. check is the gate for callers: it logs what fault finds and returns
 * false for a cycle that cannot run.
 */
#include "crowd/ObstaclePhase.h"

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

std::string PhaseCycle::fault(const pf::Component& owner) const {
  if (count <= 0 || !build) return "it has no phases";
  for (int i = 0; i < count; ++i) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // durations.
    const ObstaclePhase p = build(i);
    // An endless chain of empty tweens would never leave the frame.
    if (!(p.durationSec > 0.0f)) return fmt::format("phase {} lasts {} s", i + 1, p.durationSec);
    if (!p.part.isNull() && !owner.scene().get(p.part)) return fmt::format("phase {} moves a part that does not exist", i + 1);
  }
  return {};
}

bool PhaseCycle::check(const pf::Component& owner, const char* kind) const {
  const std::string why = fault(owner);
  if (why.empty()) return true;
  pf::log::warn("obstacle {} '{}': {}, the obstacle stays still", kind, owner.gameObject().name, why);
  return false;
}

void PhaseCycle::run(pf::Component& owner, int i) {
  pf::TweenSystem* tweens = pf::TweenSystem::of(owner.scene());
  if (!tweens || i < 0 || i >= count) return;
  const ObstaclePhase p = build(i);
  pf::GameObject* target = p.part.isNull() ? &owner.gameObject() : owner.scene().get(p.part);
  if (!target || !(p.durationSec > 0.0f)) return;
  // Fires when the tween is created, so before any delaySec has passed.
  if (onPhaseStart) onPhaseStart(i);
  // The tween is bound to the moved object, so the chain stops with it; the owner outlives
  // its parts' tweens only within one destroy flush, and the check below covers that frame.
  pf::Ref<pf::Component> self(&owner);
  // Captures a bare this and checks only the owner, so the cycle must live at least as long as its
  // owner.
  auto done = [this, self, i] {
    if (pf::Component* c = self.get()) next(*c, i);
  };
  switch (p.property) {
    case PhaseProperty::Position:
      tweens->move(*target, {.to = p.to, .space = p.space, .relative = p.relative, .axes = p.axes,
                             .durationSec = p.durationSec, .delaySec = p.delaySec, .ease = p.ease,
                             .onComplete = done});
      break;
    case PhaseProperty::Rotation:
      tweens->rotate(*target, {.to = p.to, .space = p.space, .mode = p.mode, .relative = p.relative,
                               .durationSec = p.durationSec, .delaySec = p.delaySec, .ease = p.ease,
                               .onComplete = done});
      break;
    case PhaseProperty::Scale:
      tweens->scale(*target, {.to = p.to, .relative = p.relative, .axes = p.axes, .durationSec = p.durationSec,
                              .delaySec = p.delaySec, .ease = p.ease, .onComplete = done});
      break;
  }
}

void PhaseCycle::next(pf::Component& owner, int i) {
  // With count 3, repeat on and loopTo 1, the indices run 0, 1, 2, 1, 2 and so on; with repeat off
  // the chain ends after 2.
  const int n = i + 1 < count ? i + 1 : (repeat ? loopTo : -1);
  if (n < 0) return;
  // The wait belongs to the phase that just ended, and build is called a second time for it, so it
  // should give the same answer for the same index.
  const float wait = build(i).waitAfterSec;
  if (wait <= 0.0f) {
    run(owner, n);
    return;
  }
  pf::TweenSystem* tweens = pf::TweenSystem::of(owner.scene());
  if (!tweens) return;
  pf::Ref<pf::Component> self(&owner);
  tweens->delayedCall(wait, [this, self, n] {
    if (pf::Component* c = self.get()) run(*c, n);
  }, owner.gameObject().ref());
}

bool obstacleMoving(const pf::GameObject& obj) {
  pf::TweenSystem* tweens = pf::TweenSystem::of(obj.scene());
  if (!tweens) return false;
  // Depth first through the whole hierarchy, since a phase may move a part and leave the
  // obstacle's root without a tween.
  if (tweens->countFor(obj.ref()) > 0) return true;
  for (pf::Transform* ch : obj.transform().children())
    if (obstacleMoving(ch->gameObject())) return true;
  return false;
}
