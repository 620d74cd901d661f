#include "crowd/AllyTroopAnimator.h"

#include "crowd/AllyStatus.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

// Hidden as soon as the character exists, so the frame it is drawn before its first update
// shows no gloves either.
void AllyTroopAnimator::awake() { hideGloves(); }

void AllyTroopAnimator::start() {
  allyStatus = gameObject().getComponent<AllyStatus>();
  hideGloves();
}

void AllyTroopAnimator::hideGloves() {
  for (pf::ObjectRef g : gloves)
    if (pf::GameObject* glove = scene().get(g)) glove->setActive(false);
}

void AllyTroopAnimator::ActiveGloves() {
  for (pf::ObjectRef g : gloves)
    if (pf::GameObject* glove = scene().get(g)) glove->setActive(true);
}

pf::Animator* AllyTroopAnimator::animator() const { return selfAnimator.get(); }

void AllyTroopAnimator::SetSpeed(float speed) {
  if (speed == lastSpeed_) return;
  pf::Animator* anim = selfAnimator.get();
  if (!anim) return;
  lastSpeed_ = speed;
  anim->setFloat("speed", speed);
}
