/*
 * Tells a crowd member from a lone neutral by the hierarchy: the tagged collider's parent is the
 * member, and the member's parent must carry AlliesMovement. Only then do the boost, sound and
 * effect run, and nothing is latched, so the next member repeats them.
 */
#include "crowd/BoostingTrigger.h"

#include "crowd/AlliesMovement.h"
#include "crowd/AudioManager.h"
#include "game/Utilities.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void BoostingTrigger::onTriggerEnter(pf::Collider& other) {
  if (!other.gameObject().compareTag(Utilities::NEUTRAL_STANDARD_COLLIDER_TAG)) return;
  pf::Transform* member = other.transform().parent();
  pf::Transform* crowd = member ? member->parent() : nullptr;
  AlliesMovement* movement = crowd ? crowd->gameObject().getComponent<AlliesMovement>() : nullptr;
  if (!movement) return;  // a neutral character standing on the pad
  movement->StartBoosting();
  AudioManager::PlayOneShotIfAny("Boost", 1.0f);
  if (pf::GameObject* fx = scene().get(grapFX)) fx->setActive(true);
  // The part to hide is found by position, so it has to stay the pad's first child.
  if (pf::Transform* pad = transform().parent())
    if (pf::GameObject* part = pad->gameObject().child(0)) part->setActive(false);
}
