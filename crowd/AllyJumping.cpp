#include "crowd/AllyJumping.h"

#include "crowd/AllyStatus.h"
#include "crowd/AllyTroopAnimator.h"
#include "crowd/AlliesMovement.h"
#include "game/Utilities.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

namespace {
constexpr float kLandingHeight = 0.1f;
constexpr float kMinAirTimeSec = 0.6f;  // a weak launch still lasts this long
}  // namespace

void AllyJumping::StartJumping() {
  jumpingTime = 0.0f;
  isJumping = true;
  if (AllyStatus* status = allyStatus.get()) {
    status->invulnerable = true;
    status->jumping = true;
  }
  if (AllyTroopAnimator* holder = selfAnimator.get())
    if (pf::Animator* anim = holder->animator()) anim->crossFade(Utilities::FLIP_ANIMATION_NAME, 0.1f);
}

float AllyJumping::heightAt(float t) const {
  return t * startJumpingSpeed - 0.5f * Utilities::JUMPTING_GRAVITY_MAGNITUDE * t * t;
}

void AllyJumping::update() {
  if (!isJumping) return;
  jumpingTime += time().deltaTime;
  float h = heightAt(jumpingTime);
  if (h < kLandingHeight && jumpingTime > kMinAirTimeSec) {
    isJumping = false;
    if (AllyStatus* status = allyStatus.get()) {
      status->jumping = false;
      // Landing inside a boost keeps the boost's protection; otherwise it ends with the jump.
      const pf::Transform* crowd = transform().parent();
      const AlliesMovement* movement = crowd ? crowd->gameObject().getComponent<AlliesMovement>() : nullptr;
      status->invulnerable = movement && movement->Boosting();
    }
    if (AllyTroopAnimator* holder = selfAnimator.get()) holder->SetSpeed(0.0f);
    h = 0.0f;
  }
  // A launch too weak to clear the ground would dip below it until the minimum air time is
  // up; the character waits on the ground instead.
  if (h < 0.0f) h = 0.0f;
  const glm::vec3 p = transform().position();
  transform().setPosition({p.x, h, p.z});
}
