/*
 * Keeps the boss's health and throws its body at the end. A punch takes two calls, TakeDamage to
 * store the amount and ApplyDamage to subtract it, while the boss's own blow passes through here
 * to the battle bound by Init. The bodies stay kinematic until Ragdoll frees them.
 */
#include "crowd/BossController.h"

#include "crowd/BossAnimation.h"
#include "crowd/EndGameBattle.h"
#include "platform/anim/Animator.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void BossController::start() { collectBodies(); }

void BossController::collectBodies() {
  // A second pass would make the bodies kinematic again. When Ragdoll comes before start, this
  // flag keeps start from freezing the thrown boss.
  if (collected_) return;
  collected_ = true;
  rigidbodies = gameObject().getComponentsInChildren<pf::Rigidbody>(true);
  for (pf::Rigidbody* rb : rigidbodies) rb->setKinematic(true);
}

void BossController::Init(EndGameBattle& battle) { endGameBattle = &battle; }

void BossController::ApplyDamage() {
  // The stored damage is not cleared and health has no floor: with 5 left, a punch of 8 leaves -3.
  currentHP -= damageToApply;
  if (pf::ParticleSystem* fx = hitFxfromPlayer.get()) fx->play();
}

void BossController::SendDamageToPlayer() {
  if (EndGameBattle* b = endGameBattle.get()) b->SendDamageToPlayer();
  if (pf::ParticleSystem* fx = hitFxfromBoss.get()) fx->play();
}

pf::Animator* BossController::animator() const {
  if (BossAnimation* a = bossAnimation.get())
    if (pf::Animator* anim = a->animator.get()) return anim;
  return gameObject().getComponentInChildren<pf::Animator>(true);
}

void BossController::Ragdoll(glm::vec3 velocity) {
  collectBodies();
  for (pf::Rigidbody* rb : rigidbodies) {
    rb->setKinematic(false);
    rb->setVelocity(velocity);
    // Knocked off its feet: it flies tumbling backwards, not standing upright.
    rb->setAngularVelocity(transform().rotation() * glm::vec3(-4.0f, 0.0f, 1.5f));
  }
  if (pf::Animator* anim = animator()) anim->setEnabled(false);
}

void BossController::Land() {
  if (landed_) return;
  // Call this after Ragdoll: on bodies that are still kinematic it changes nothing, yet uses up
  // the single landing.
  landed_ = true;
  for (pf::Rigidbody* rb : rigidbodies)
    if (!rb->isKinematic()) {
      rb->drag = LANDING_DRAG;
      rb->angularDrag = LANDING_DRAG;
    }
}

glm::vec3 BossController::followPosition() const {
  if (pf::GameObject* f = scene().get(followObj)) return f->transform().position();
  return transform().position();
}
