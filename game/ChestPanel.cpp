/*
 * Runs a room of chests that are opened with keys. Enabling the room deals the prizes, then
 * reveals the chests one after another, and each becomes tappable once it has popped in. A tap
 * goes from the chest to the room's spendKeyOn, and only if that accepts does the chest have
 * TotalReward pay the prize and play its opening. When the keys run out the room shows its exit
 * buttons, and a rewarded ad can start another batch.
 */
#include "game/ChestPanel.h"

#include "ads/AdsHelper.h"
#include "crowd/AudioManager.h"
#include "game/GameMaster.h"
#include "game/KeyDisplay.h"
#include "game/RewardPanels.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "services/FIRhelper.h"

using rewards::show;

// ---- One chest ----

void ChestController::awake() {
  if (auto* button = gameObject().getComponent<ButtonController>()) button->CallFunc = [this] { OnPointerClick(); };
  // References already assigned are kept; the child order is only the fallback.
  if (pf::GameObject* c = gameObject().child(0); c && chest.isNull()) chest = c->ref();
  if (pf::GameObject* fx = gameObject().child(1); fx && OpenEffect.isNull()) OpenEffect = fx->ref();
}

ChestPanelController* ChestController::panel() const {
  return gameObject().getComponentInParent<ChestPanelController>();
}

// Leaves coinReward and itemName alone, because the room has dealt them before it activates the
// chest.
void ChestController::onEnable() {
  canOpen = false;
  opened = false;
  show(scene(), item, false);
  show(scene(), OpenEffect, false);
  startSequence(appear());
}

// The chest pops in and wobbles once before it can be opened.
pf::Sequence ChestController::appear() {
  pf::ui::scaleIn(gameObject(), scaleTime);
  co_await pf::waitUnscaledSeconds(scaleTime * 0.3f);
  if (pf::GameObject* model = scene().get(chest)) pf::ui::punchScale(*model, 1.08f, rotateTime * 0.25f);
  // Together with the wait above this makes scaleTime, 0.12 + 0.28 = 0.4 s. Taps before that are
  // refused by spendKeyOn.
  co_await pf::waitUnscaledSeconds(scaleTime * 0.7f);
  canOpen = true;
}

// Puts the picture back and hides the gold, since OpenReward swapped them and the same chest
// object is used on the next visit.
void ChestController::onDisable() {
  show(scene(), chest, true);
  show(scene(), reward, false);
  canOpen = false;
}

void ChestController::OnPointerClick() {
  ChestPanelController* room = panel();
  // A refused tap ends here, before anything is shown or paid.
  if (!room || !room->spendKeyOn(*this)) return;
  show(scene(), OpenEffect, true);
  if (pf::GameObject* model = scene().get(chest)) pf::ui::punchScale(*model, 1.25f, OPEN_SEC * 0.5f);
  // Paid on the tap; the opening only shows it.
  if (!itemName.empty())
    room->TotalReward(0, itemName);
  else
    room->TotalReward(coinReward, "");
  AudioManager::PlayOneShotIfAny("OpenChest", 0.7f);
  startSequence(opening());
}

pf::Sequence ChestController::opening() {
  co_await pf::waitUnscaledSeconds(OPEN_SEC);
  OpenReward();
}

// Display only: the prize was paid on the tap. An item chest has coinReward 0, so just one of the
// two blocks runs for it, and a gold chest has no item name.
void ChestController::OpenReward() {
  show(scene(), chest, false);
  if (!itemName.empty()) {
    if (pf::GameObject* it = scene().get(item)) {
      if (pf::GameObject* icon = it->child(0))
        if (auto* img = icon->getComponent<pf::UIImage>()) img->sprite = "Skin/Icon/" + itemName;
      it->setActive(true);
      pf::ui::scaleIn(*it, 0.3f);
    }
  }
  if (coinReward != 0) {
    if (pf::GameObject* r = scene().get(reward)) {
      if (pf::GameObject* label = r->child(1))
        if (auto* t = label->getComponent<pf::UIText>()) t->text = std::to_string(coinReward);
      r->setActive(true);
      pf::ui::scaleIn(*r, 0.3f);
    }
  }
}

// ---- The room ----

void ChestPanelController::awake() {
  if (pf::GameObject* b = scene().get(getMoreKeysButton))
    if (auto* button = b->getComponent<ButtonController>()) button->CallFunc = [this] { WatchAdToGetMoreKeys(); };
}

int ChestPanelController::chestCount() const {
  pf::GameObject* root = scene().get(chests);
  return root ? static_cast<int>(root->childCount()) : 0;
}

// Gives null for an index out of range or a child without a ChestController, so callers test the
// result.
ChestController* ChestPanelController::chestAt(int i) const {
  pf::GameObject* root = scene().get(chests);
  pf::GameObject* c = root && i >= 0 && i < chestCount() ? root->child(static_cast<size_t>(i)) : nullptr;
  return c ? c->getComponent<ChestController>() : nullptr;
}

void ChestPanelController::onEnable() {
  canClick = true;
  // Chests must be inactive first, so that reveal's setActive(true) really enables them and their
  // onEnable clears the last visit's state.
  for (int i = 0; i < chestCount(); ++i)
    if (ChestController* c = chestAt(i)) c->gameObject().setActive(false);
  time = 0.1f;
  itemPosition = -1;
  currentkey = 0;
  end = false;
  show(scene(), getMoreKeysButton, false);
  show(scene(), keysDisplay, true);
  show(scene(), continueButton, false);
  show(scene(), skipButton, false);
  currentChest = chestCount();

  // The item's chest is drawn among the chests the room has, so the advertised prize can
  // always be found.
  itemPosition = pf::sharedRandom().rangeInt(0, std::max(1, currentChest));
  itemReward = rewards::drawUnownedItem(countCheck, DRAW_BUDGET);
  const int v = PlayerStats::Instance ? PlayerStats::Instance->playerCoinHavest.value : 0;
  for (int i = 0; i < currentChest; ++i) {
    // Delays grow by 0.08 s from 0.1 s, so the ninth chest appears after 0.74 s. Even the first
    // one waits, which leaves time for its prize to be set below.
    startSequence(reveal(i, time));
    time += 0.08f;
    ChestController* c = chestAt(i);
    if (!c) continue;
    // Every chest without the item holds gold, the item's chest too when no item is left.
    if (i != itemPosition || itemReward.empty()) {
      // The gold grows with the player's coin harvest value: at v = 10 the bounds are 70 and 250.
      c->coinReward = pf::sharedRandom().rangeInt(2 * v + 50, 5 * v + 200);
      c->itemName.clear();
    } else {
      c->coinReward = 0;
      c->itemName = itemReward;
    }
  }
  pf::log::info("checkplay: chest room item '{}' at {}", itemReward, itemPosition);
  if (pf::GameObject* best = scene().get(bestReward))
    if (auto* img = best->getComponent<pf::UIImage>())
      img->sprite = itemReward.empty() ? coinSpr : "Skin/Icon/" + itemReward;

  // The keys move into the room on screen; in the store each one leaves with its chest's prize
  // (TotalReward), so a kill in the room keeps the keys not yet turned.
  currentkey = KEYS_PER_BATCH;
  // Caps what this visit may take from the store at one batch: with 5 keys saved, three are taken
  // as chests open and 2 stay.
  storedKeys_ = std::clamp(PlayerPrefsUtil::CurrentKeyPlayer(), 0, KEYS_PER_BATCH);
  DisplayCurrentKey();
  if (pf::GameObject* p = gameObject().child(0)) pf::ui::scaleIn(*p, 0.4f);
}

pf::Sequence ChestPanelController::reveal(int i, float after) {
  co_await pf::waitUnscaledSeconds(after);
  if (ChestController* c = chestAt(i)) c->gameObject().setActive(true);
}

void ChestPanelController::DisplayCurrentKey() {
  if (pf::GameObject* keys = scene().get(keysDisplay)) displayKeys(*keys, std::clamp(currentkey, 0, 3));
}

// The one gate for opening a chest. Clearing canOpen and setting opened makes a second tap on the
// same chest fail, so it cannot cost another key or pay twice.
bool ChestPanelController::spendKeyOn(ChestController& c) {
  if (!c.canOpen || c.opened || currentkey <= 0) return false;
  c.canOpen = false;
  c.opened = true;
  --currentkey;
  --currentChest;
  // Must follow both decrements, because it decides from the new counts whether the batch is over.
  UpdateDisplayPanelChest();
  DisplayCurrentKey();
  return true;
}

void ChestPanelController::TotalReward(int coinReward, const std::string& modelName) {
  PlayerPrefsUtil::Transaction tx;  // the key and the prize it bought
  // Once storedKeys_ reaches 0, further chests leave the saved keys untouched. That is why keys
  // from an ad are not charged to the player's own.
  if (storedKeys_ > 0) {
    --storedKeys_;
    PlayerPrefsUtil::CurrentKeyPlayer(std::max(0, PlayerPrefsUtil::CurrentKeyPlayer() - 1));
  }
  if (!PlayerStats::Instance) return;
  PlayerStats::Instance->AddCoins(coinReward, "OpenChestBuyKey", true);
  if (!modelName.empty()) {
    PlayerStats::Instance->CostumeUnlock(modelName);
    if (GameMaster::Instance) GameMaster::Instance->canOpenGift = false;
  }
}

// Does nothing while keys remain. The end flag lets the end of a batch be handled once, until an
// ad refill clears it. With nine chests the third tap leaves 6 and brings up the ad offer and
// skip; the ninth leaves 0 and shows only continue.
void ChestPanelController::UpdateDisplayPanelChest() {
  if (currentkey > 0) return;
  if (!end && currentChest > 1) {
    end = true;
    show(scene(), keysDisplay, false);
    show(scene(), getMoreKeysButton, true);
    show(scene(), skipButton, true);
    if (PlayerStats::Instance) PlayerStats::Instance->UpdateDisplay();
  } else if (currentChest <= 0 && !end) {
    end = true;
    show(scene(), keysDisplay, false);
    show(scene(), getMoreKeysButton, false);
    show(scene(), skipButton, false);
    show(scene(), continueButton, true);
  } else if (!end) {
    // One chest left and no key: the batch is over without an offer worth an ad for one
    // chest, so the room must still be left.
    end = true;
    show(scene(), keysDisplay, false);
    show(scene(), getMoreKeysButton, true);
    show(scene(), skipButton, true);
  }
}

void ChestPanelController::WatchAdToGetMoreKeys() {
  if (!canClick) return;
  // The callback holds its own copy of the flag, which outlives the room. onDestroy sets it to
  // false, so a late ad result returns before it touches a destroyed panel.
  auto alive = alive_;
  rewards::requestRewarded(*this, "watch_ad_to_get_key", "GetMoreKey", canClick, [this, alive] {
    // A repeated result finds end already false and grants no second batch; so does one that
    // arrives after the room was enabled afresh.
    if (!*alive || !end) return;
    end = false;
    currentkey = KEYS_PER_BATCH;
    show(scene(), keysDisplay, true);
    show(scene(), getMoreKeysButton, false);
    show(scene(), skipButton, false);
    DisplayCurrentKey();
  });
}
