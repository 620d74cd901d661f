/*
 * Maps the event names sent by animation clips to calls on the end battle, punch sounds and
 * particle effects. onAnimationEvent picks the method; the hit and slow-motion ones reach the
 * battle through battleHooks, using the object stored by Init. That object is looked up in the
 * scene on each such event, so when the lookup finds nothing the battle call is skipped, while Hit
 * still plays its sound and effect.
 */
#include "crowd/AllyAnimationEvent.h"

#include "crowd/AudioManager.h"
#include "crowd/PendingHooks.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void AllyAnimationEvent::Init(pf::GameObject& battle) { endGameBattle = battle.ref(); }

pf::GameObject* AllyAnimationEvent::battle() const { return scene().get(endGameBattle); }

void AllyAnimationEvent::playHitFx(int index) {
  // The index can come straight from a clip's integer parameter, so a value outside hitFxs plays
  // nothing.
  if (index < 0 || static_cast<size_t>(index) >= hitFxs.size()) return;
  if (pf::ParticleSystem* fx = hitFxs[static_cast<size_t>(index)].get()) fx->play();
}

void AllyAnimationEvent::Hit(int isRight) {
  if (pf::GameObject* b = battle()) battleHooks::SendDamageToEnemy(*b);
  AudioManager::PlayOneShotIfAny("Punch" + std::to_string(pf::sharedRandom().rangeInt(2, 4)), 0.7f);
  playHitFx(isRight);
}

void AllyAnimationEvent::LastHit() {
  if (pf::GameObject* b = battle()) battleHooks::SendDamageToEnemy(*b);
  playHitFx(0);
}

void AllyAnimationEvent::DoSlow() {
  if (pf::GameObject* b = battle()) battleHooks::DoSlowMotion(*b);
}

void AllyAnimationEvent::OnMove() {
  if (pf::ParticleSystem* fx = footStepFX.get()) fx->play();
}

void AllyAnimationEvent::DisableMoveFX() {
  if (pf::ParticleSystem* fx = footStepFX.get()) fx->stop();
}

void AllyAnimationEvent::Transformation() {
  if (!battle()) return;
  if (pf::ParticleSystem* fx = lightningStrike.get()) fx->play();
}

void AllyAnimationEvent::ExplosionChest() { bonusHooks::DestroyChest(*this); }

bool AllyAnimationEvent::onAnimationEvent(const std::string& method) {
  if (method == "Hit") {
    const auto* anim = gameObject().getComponent<pf::Animator>();
    // The hand is carried by the event being fired, not by the method name; without an animator or
    // a firing event it falls back to 0, the left hand.
    const pf::AnimationEvent* ev = anim ? anim->firingEvent() : nullptr;
    Hit(ev ? ev->intParameter : 0);
  } else if (method == "LastHit") {
    LastHit();
  } else if (method == "DoSlow") {
    DoSlow();
  } else if (method == "OnMove") {
    OnMove();
  } else if (method == "DisableMoveFX") {
    DisableMoveFX();
  } else if (method == "Transformation") {
    Transformation();
  } else if (method == "ExplosionChest") {
    ExplosionChest();
  } else {
    return false;
  }
  return true;
}
