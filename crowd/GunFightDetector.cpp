/*
 * Makes an enemy charge at the first collider that has an AllyCollidingHandler. The trigger sits
 * on a child, so this object turns while its parent is what the tween moves; the animator goes to
 * the run clip at the start and back to idle on arrival.
 */
#include "crowd/GunFightDetector.h"

#include "crowd/AllyCollidingHandler.h"
#include "crowd/AudioManager.h"
#include "game/Utilities.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

#include <string>

void GunFightDetector::onTriggerEnter(pf::Collider& other) {
  if (charged_ || !other.gameObject().getComponent<AllyCollidingHandler>()) return;
  charged_ = true;
  AudioManager::PlayOneShotIfAny("EnemyDetect" + std::to_string(pf::sharedRandom().rangeInt(1, 3)), 0.6f);
  if (auto* own = gameObject().getComponent<pf::Collider>()) own->setEnabled(false);
  if (pf::Animator* anim = animator.get()) anim->crossFade(Utilities::RUN_ANIMATION_NAME, 0.1f);

  // Sampled once: the charge heads for this point even if the character moves on.
  const glm::vec3 target = other.transform().position();
  const glm::vec3 here = transform().position();
  // Face it on the ground plane: a character in mid-jump must not tilt the enemy.
  if (glm::vec3 flat{target.x, here.y, target.z}; flat != here) transform().lookAt(flat);

  pf::Transform* enemy = transform().parent();
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  if (!enemy || !tweens) return;
  // Copied for the callback, which may fire after this detector is gone.
  pf::Ref<pf::Animator> anim = animator;
  // It runs along the ground to where the character was (a jumping one is not followed up).
  const glm::vec3 to{target.x, enemy->position().y, target.z};
  tweens->move(enemy->gameObject(), {.to = to,
                                     .durationSec = kChargeSec,
                                     .ease = pf::Ease::Linear,
                                     .onComplete = [anim] {
                                       if (pf::Animator* a = anim.get())
                                         a->crossFade(Utilities::IDLE_ANIMATION_NAME, 0.1f);
                                     }});
}
