/*
 * Starts the bonus stage with the parent object of the first tagged collider, or null if it has
 * none. The latch is set before the controller is looked up, so a missing FinalBonusCtr still uses
 * up the trigger.
 */
#include "crowd/BonusFinalTrigger.h"

#include "crowd/FinalBonusCtr.h"
#include "game/Utilities.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

void BonusFinalTrigger::onTriggerEnter(pf::Collider& other) {
  if (fired_ || !other.gameObject().compareTag(Utilities::NEUTRAL_STANDARD_COLLIDER_TAG)) return;
  fired_ = true;
  if (auto* box = gameObject().getComponent<pf::BoxCollider>()) box->setEnabled(false);
  pf::Transform* parent = other.transform().parent();
  if (FinalBonusCtr* bonus = gameObject().getComponentInParent<FinalBonusCtr>())
    bonus->DeployAlly(parent ? &parent->gameObject() : nullptr);
}
