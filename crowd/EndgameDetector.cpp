/*
 * Starts the end battle when a collider with the neutral standard tag enters the trigger, handing
 * PreBattle the object that carries the collider.
 */
#include "crowd/EndgameDetector.h"

#include "crowd/EndGameBattle.h"
#include "game/Utilities.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void EndgameDetector::onTriggerEnter(pf::Collider& other) {
  if (!other.gameObject().compareTag(Utilities::NEUTRAL_STANDARD_COLLIDER_TAG)) return;
  // Switched off before PreBattle, so later members find no trigger.
  if (auto* box = gameObject().getComponent<pf::BoxCollider>()) box->setEnabled(false);
  if (EndGameBattle* battle = endGameBattle.get()) battle->PreBattle(&other.gameObject());
}
