/*
 * Launches any character whose collider's parent has an AllyJumping.
 */
#include "crowd/JumperTrigger.h"

#include "crowd/AllyJumping.h"
#include "crowd/AudioManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

void JumperTrigger::onTriggerEnter(pf::Collider& other) {
  pf::Transform* character = other.transform().parent();
  AllyJumping* jump = character ? character->gameObject().getComponent<AllyJumping>() : nullptr;
  if (!jump) return;
  jump->StartJumping();
  // Tested after StartJumping, so the flag silences the sound for later characters without
  // stopping their jumps.
  if (triggered) return;
  triggered = true;
  AudioManager::PlayOneShotIfAny("Jump", 0.7f);
}
