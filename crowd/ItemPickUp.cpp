/*
 * Lets the first collider with the neutral standard tag take the item. onTriggerEnter latches
 * hasEnter, hides the visuals, plays the effect and calls payOut, which branches on itemType;
 * without player stats the sounds still play but nothing is credited.
 */
#include "crowd/ItemPickUp.h"

#include "crowd/AudioManager.h"
#include "game/Utilities.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "progression/PlayerStats.h"

void ItemPickUp::onTriggerEnter(pf::Collider& other) {
  if (hasEnter || !other.gameObject().compareTag(Utilities::NEUTRAL_STANDARD_COLLIDER_TAG)) return;
  // Latched first, because the object lives on for a second after being taken and other members
  // will touch it.
  hasEnter = true;
  if (pf::GameObject* g = scene().get(glow)) g->setActive(false);
  if (pf::GameObject* m = scene().get(mesh)) m->setActive(false);
  if (key_GrabEffect) key_GrabEffect->play();
  payOut();
  if (itemType != ItemType::Sword) scene().destroy(gameObject(), REMOVE_DELAY_SEC);
}

void ItemPickUp::payOut() {
  PlayerStats* stats = PlayerStats::Instance;
  if (!stats && itemType != ItemType::Sword) {
    // Only a scene without the stats object (a tool, a bare test scene) gets here.
    pf::log::warn("checkplay: pickup {} taken with no player stats; nothing counted", static_cast<int>(itemType));
  }
  switch (itemType) {
    case ItemType::Coin:
      AudioManager::PlayOneShotIfAny("CoinUP", 0.5f);
      if (stats) {
        stats->AddCoins(1, "RcvCoinInBonus1", false);
        stats->UpdateCoinDisplay();
      }
      break;
    case ItemType::Gift:
      AudioManager::PlayOneShotIfAny("SurpriseBoxUP", 0.5f);
      // Set rather than added: taking two gifts still leaves the value at 1.
      if (stats) stats->currentSurpriseGift = 1;
      break;
    case ItemType::Key:
      if (stats) stats->AddKey();
      AudioManager::PlayOneShotIfAny("KeyUP", 0.5f);
      break;
    // Listed so that a sword falls through to nothing, with no warning above either.
    case ItemType::Sword: break;
  }
}
