/*
 * Starts traps from a button press or from a collider entering their own trigger. The tweened ones
 * give a PhaseCycle a count and a build function, then run it from phase 0, while the animated
 * ones play a named state. The rolling ball chains two tweens itself, the second started by the
 * first one's completion. The flags fired_ and triggered are set once and not cleared here, so
 * those traps do not start twice.
 */
#include "crowd/ObstacleTraps.h"

#include "game/Utilities.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

using U = Utilities;

namespace {

// `by` is an offset: relative keeps its default of true, so it is added to the position read when
// the phase starts.
ObstaclePhase move(uint8_t axis, glm::vec3 by, pf::Space space, float sec, pf::Ease ease) {
  return {.property = PhaseProperty::Position, .space = space, .to = by, .axes = axis, .durationSec = sec,
          .ease = ease};
}

}  // namespace

void Obstacle12_StabbingSpikes_Stab::start() {
  if (stabbing) stab();
}

void Obstacle12_StabbingSpikes_Stab::ChangeTrapStatus() { stab(); }

void Obstacle12_StabbingSpikes_Stab::stab() {
  // The cycle is set up and checked on the first call only, so a refused trap logs once however
  // often its button is pressed.
  if (!checked_) {
    checked_ = true;
    cycle_.count = 2;
    cycle_.build = [](int i) {
      if (i == 0) return move(pf::AxisY, {0, 2.4f, 0}, pf::Space::World, U::OBS12_STABBING_TIME, pf::Ease::OutBounce);
      ObstaclePhase p = move(pf::AxisY, {0, -2.4f, 0}, pf::Space::World, U::OBS12_SHRINKING_TIME, pf::Ease::InOutSine);
      // The pause follows the retract, so the spikes rest while down and not at the top.
      p.waitAfterSec = U::OBS12_STALL_TIME;
      return p;
    };
    refused_ = !cycle_.check(*this, "Obstacle12_StabbingSpikes_Stab");
  }
  if (!refused_) cycle_.run(*this, 0);
}

void Obstacle15_SpikeBarrier_Open::ChangeTrapStatus() {
  if (fired_) return;  // it opens once and stays open
  fired_ = true;
  // Copied into the lambda. With dir 1 the barrier turns +82.5 degrees, then -2.5, and ends at
  // +80; with dir -1 it ends at -80.
  const float dir = startRotateCloclwise ? -1.0f : 1.0f;
  cycle_.count = 2;
  cycle_.repeat = false;
  cycle_.build = [dir](int i) {
    ObstaclePhase p{.property = PhaseProperty::Rotation, .space = pf::Space::World, .relative = true};
    if (i == 0) {
      p.to = {0, 0, dir * 82.5f};
      p.mode = pf::RotateMode::FastBeyond360;
      p.durationSec = U::OBS15_SPIKEBARRIER_MOVING_TIME / 3.0f;
      p.ease = pf::Ease::InSine;
      p.delaySec = U::OBS15_SPIKEBARRIER_STALL_TIME;
    } else {
      p.to = {0, 0, -dir * 2.5f};
      p.durationSec = U::OBS15_SPIKEBARRIER_MOVING_TIME / 4.5f;
      p.ease = pf::Ease::OutCubic;
    }
    return p;
  };
  cycle_.run(*this, 0);
}

void Obstacle5_Saw_ManualTrigger::ChangeTrapStatus() {
  if (fired_) return;
  fired_ = true;
  cycle_.count = 3;
  cycle_.repeat = false;
  cycle_.build = [](int i) {
    // Rise, slide and sink take 0.5t, t and 0.5t, so 2t in all; the saw ends 11 units along local
    // -x at its starting height.
    const float t = U::OBS5_SAW_MANUAL_MOVING_PHASE_TIME;
    switch (i) {
      case 0: return move(pf::AxisY, {0, 2.5f, 0}, pf::Space::Local, 0.5f * t, pf::kDefaultEase);
      case 1: return move(pf::AxisX, {-11.0f, 0, 0}, pf::Space::Local, t, pf::kDefaultEase);
      default: return move(pf::AxisY, {0, -2.5f, 0}, pf::Space::Local, 0.5f * t, pf::kDefaultEase);
    }
  };
  cycle_.run(*this, 0);
}

void Obstacle22::ChangeTrapStatus() {
  if (pf::Animator* a = anim.get()) a->play("Obstacle22");
}

void Obstacle_Boxing::ChangeTrapStatus() {
  if (auto* a = gameObject().getComponent<pf::Animator>()) a->play("Obs_BoxingHit");
}

void Obstacle31_BearTrap::onTriggerEnter(pf::Collider&) {
  if (pf::Animator* a = animator.get()) a->play("BearTrapActive");
  // With its own collider off, the trap gets no further enter events.
  if (auto* c = gameObject().getComponent<pf::Collider>()) c->setEnabled(false);
}

std::string Obstacle_RollingBall::authoringFault() const {
  if (!scene().get(theBall)) return "it has no ball";
  if (tranPaths.empty() || !scene().get(tranPaths[0])) return "it has no path marker";
  // Written as a negated test so that NaN is refused along with zero and negative values.
  if (!(duration > 0.0f)) return fmt::format("its duration is {} s", duration);
  return {};
}

void Obstacle_RollingBall::onTriggerEnter(pf::Collider&) {
  if (triggered) return;
  // Set before the check, so a ball that cannot roll warns once, not on every contact.
  triggered = true;
  if (const std::string why = authoringFault(); !why.empty()) {
    pf::log::warn("obstacle Obstacle_RollingBall '{}': {}, the ball stays still", gameObject().name, why);
    return;
  }
  pf::GameObject* ball = scene().get(theBall);
  pf::GameObject* first = scene().get(tranPaths[0]);
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  if (!tweens) return;
  pf::Ref<Obstacle_RollingBall> self(this);
  // This leg and the path each last the full duration: at 3 s the whole roll takes 6 s.
  tweens->move(*ball, {.to = first->transform().position(), .space = pf::Space::World, .durationSec = duration,
                       .onComplete = [self] {
                         if (Obstacle_RollingBall* b = self.get()) b->rollAlongPath();
                       }});
}

void Obstacle_RollingBall::rollAlongPath() {
  pos.clear();
  // The ball already stands at marker 0. Missing later markers are skipped, and if none is left
  // the ball stops here.
  for (size_t i = 1; i < tranPaths.size(); ++i)
    if (pf::GameObject* m = scene().get(tranPaths[i])) pos.push_back(m->transform().position());
  pf::GameObject* ball = scene().get(theBall);
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  if (pos.empty() || !ball || !tweens) return;
  tweens->path(*ball, {.points = pos, .type = pathType, .resolution = 10, .space = pf::Space::World,
                       .durationSec = duration});
}

void FragileObstacle::onTriggerEnter(pf::Collider& other) {
  if (!other.gameObject().compareTag(U::NEUTRAL_STANDARD_COLLIDER_TAG)) return;
  pf::Rigidbody* body = rig.get();
  if (!body) return;
  // The constraints go first, since a frozen axis would not respond to the impulse.
  body->setConstraints(pf::FreezeNone);
  body->addForce({0.0f, 1.0f, 5.0f}, pf::ForceMode::Impulse);
}
