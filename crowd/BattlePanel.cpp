/*
 * Publishes the panel through the static Instance from awake to onDestroy, and switches the
 * tutorial object on or off.
 */
#include "crowd/BattlePanel.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"

void BattlePanel::awake() { pf::claimInstance(Instance, this); }

void BattlePanel::onDestroy() { pf::releaseInstance(Instance, this); }

void BattlePanel::showTutorial(bool shown) {
  if (pf::GameObject* t = scene().get(tutorial)) t->setActive(shown);
}
