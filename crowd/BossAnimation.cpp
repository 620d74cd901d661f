/*
 * Carries a clip's "Hit" event to the BossController above the model, which passes the blow on to
 * the battle. The punch sound plays even when no controller was found.
 */
#include "crowd/BossAnimation.h"

#include "crowd/AudioManager.h"
#include "crowd/BossController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <string>

void BossAnimation::awake() {
  // A reference that is already set is kept; only an empty one is looked up.
  if (!animator) animator = gameObject().getComponent<pf::Animator>();
  if (!bossController) bossController = gameObject().getComponentInParent<BossController>();
}

void BossAnimation::Hit(int /*isRight*/) {
  if (BossController* boss = bossController.get()) boss->SendDamageToPlayer();
  AudioManager::PlayOneShotIfAny("Punch" + std::to_string(pf::sharedRandom().rangeInt(2, 4)), 0.7f);
}

bool BossAnimation::onAnimationEvent(const std::string& method) {
  if (method != "Hit") return false;
  const pf::Animator* anim = animator.get();
  // With no event firing, the hand falls back to 0, which Hit ignores anyway.
  const pf::AnimationEvent* ev = anim ? anim->firingEvent() : nullptr;
  Hit(ev ? ev->intParameter : 0);
  return true;
}
