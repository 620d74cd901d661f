/*
 * Runs the reward panels shown between levels, together with the helpers they share. For the end
 * and lose panels, SetReward works out and settles the gold and has to run before the panel is
 * shown, because onEnable then starts sequences that only animate that sum. The advertisement
 * buttons go through requestRewarded, and their callbacks pay after checking that the panel still
 * exists and has not paid in this showing. The bonus gift saves its new progress before the bar
 * moves, while the surprise gift picks its prize once the box has opened. The waits and counts use
 * unscaled time, so they do not depend on the game's time scale.
 */
#include "game/RewardPanels.h"

#include "ads/AdsHelper.h"
#include "crowd/AudioManager.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/GameRes.h"
#include "progression/PlayerStats.h"
#include "services/FIRhelper.h"

#include <algorithm>
#include <fmt/format.h>

namespace rewards {

int requestRewarded(pf::Component& owner, const std::string& event, const std::string& placement, bool& canClick,
                    std::function<void()> onReward) {
  // The event counts the tap, so it is logged even when no ad facade exists or the request is
  // refused.
  FIRhelper::logEvent(event);
  AdsHelper* ads = AdsHelper::Instance;
  if (!ads) return -2;
  // One reward per request, however many times the ad layer reports it.
  auto paid = std::make_shared<bool>(false);
  // The flag sits behind a shared_ptr so that copies of this callback share one answer; a plain
  // captured bool would be separate in each copy. It is set before onReward runs, so a repeated
  // report from inside onReward is dropped too.
  const int result = ads->showGift(placement, [paid, onReward = std::move(onReward)](AD_State s) {
    if (s != AD_REWARD_OK || *paid) return;
    *paid = true;
    onReward();
  });
  // Only an accepted request locks the button. After any other answer canClick keeps its value and
  // the player can tap again at once.
  if (result == 0) {
    canClick = false;
    bool* flag = &canClick;
    // The lambda captures nothing and takes the pointer as a parameter, because a coroutine copies
    // its parameters into its own frame, while captures would stay in the temporary lambda that is
    // gone after this statement. The pointer must stay valid for the whole wait, which is why
    // callers pass a flag that is a member of the owner.
    owner.startSequence([](bool* f) -> pf::Sequence {
      co_await pf::waitUnscaledSeconds(AD_LOCK_SEC);
      *f = true;
    }(flag));
  }
  return result;
}

// Progress has to be a multiple of GIFT_STEP for the bar to land on exactly 100 (75 + 25). A
// stored 60 becomes 50; a stored 100 or -5 becomes 0.
int giftProgress() {
  const int p = PlayerPrefsUtil::ProcessGiftBonus();
  if (p >= 0 && p < 100 && p % GIFT_STEP == 0) return p;
  // Out of range: a fresh bar; between steps: the step below.
  const int repaired = p < 0 || p >= 100 ? 0 : p / GIFT_STEP * GIFT_STEP;
  pf::log::warn("checkplay: stored bonus gift progress {} is damaged; using {}", p, repaired);
  PlayerPrefsUtil::ProcessGiftBonus(repaired);
  return repaired;
}

int giftCycle() {
  const int n = PlayerPrefsUtil::CurrentBonusGift();
  if (n >= 1 && n <= GIFT_CYCLE) return n;
  pf::log::warn("checkplay: stored bonus gift index {} is out of range; using 1", n);
  PlayerPrefsUtil::CurrentBonusGift(1);
  return 1;
}

int nextGift(int n) { return n + 1 > GIFT_CYCLE ? 1 : n + 1; }

std::string drawUnownedItem(int& draws, int budget) {
  PlayerStats* stats = PlayerStats::Instance;
  if (!stats) return "";
  for (;;) {
    // The count goes up before the test, so a budget of 50 starting from 0 allows 49 names to be
    // tried. The limit also ends the loop when no name passes CheckItem.
    if (++draws >= budget) return "";
    const std::string name = "head" + std::to_string(pf::sharedRandom().rangeInt(1, GIFT_CYCLE + 1));
    if (stats->CheckItem(name)) return name;
  }
}

void setText(pf::Scene& scene, pf::ObjectRef obj, const std::string& text) {
  if (pf::GameObject* o = scene.get(obj))
    if (auto* t = o->getComponent<pf::UIText>()) t->text = text;
}

void show(pf::Scene& scene, pf::ObjectRef obj, bool shown) {
  if (pf::GameObject* o = scene.get(obj)) o->setActive(shown);
}

// Accepts null and returns null for it or for a root object, so the result of a scene lookup can
// be passed straight in.
pf::GameObject* parentOf(pf::GameObject* o) {
  pf::Transform* t = o ? o->transform().parent() : nullptr;
  return t ? &t->gameObject() : nullptr;
}

void pay(int gold, const char* where) {
  if (!PlayerStats::Instance) return;
  PlayerPrefsUtil::Transaction tx;
  PlayerStats::Instance->AddCoins(gold, where, true);
}

// The sum has to match the bonus + havest that SetReward later settles through PayEndReward, so it
// comes from the same endGameReward formula. Without a live PlayerStats the income is worked out
// from the saved level instead.
void oweEndPanel(bool isBonus) {
  // The panel's own sum, with the coin income the stats will have then (only the level
  // counter changes before it opens).
  const int coin = PlayerStats::Instance ? PlayerStats::Instance->playerCoinHavest.value
                                         : Stats::at(StatKind::CoinHavest, PlayerPrefsUtil::CoinHavestLevel()).value;
  const UIController::Reward r = UIController::endGameReward(true, isBonus, GameRes::Level(), coin);
  PlayerStats::OweEndReward(r.bonus + r.havest);
}

void giveItem(const std::string& name) {
  if (!PlayerStats::Instance) return;
  PlayerPrefsUtil::Transaction tx;
  PlayerStats::Instance->CostumeUnlock(name);
  // SurpriseGiftPanel::OpenBox reads this flag before drawing an outfit. An item from either gift
  // therefore makes the surprise box pay gold for as long as the flag stays false.
  if (GameMaster::Instance) GameMaster::Instance->canOpenGift = false;
}

}  // namespace rewards

using rewards::setText;
using rewards::show;

// ---- End panel ----

void CheckReward::SetReward(int bonus, int havest) {
  totalCoin = bonus + havest;
  bonusCoin = bonus;
  havestCoin = havest;
  temp = static_cast<float>(bonus);
  setText(scene(), bonusCoinDisplay, "+" + std::to_string(totalCoin));
  setText(scene(), totalCoinDisplay, "+0");
  // The big number shows until it has counted into the total, and the total from then on.
  showParent(bonusCoinDisplay, totalCoin > 0);
  showParent(totalCoinDisplay, totalCoin <= 0);
  // With a bonus of 100 and a harvest of 50 the total is 150 and the button offers 450. After the
  // advertisement the panel shows 600, the two payments together.
  adRewardBonus = 3 * totalCoin;
  setText(scene(), adAmountText, "+" + std::to_string(adRewardBonus));
  // Paid before the panel shows, so closing it early loses nothing; this settles what the win
  // owed since its commit.
  if (PlayerStats::Instance) PlayerStats::Instance->PayEndReward(totalCoin);
}

void CheckReward::onEnable() {
  isWatchAd = false;
  canClick = true;
  show(scene(), continueButton, false);
  show(scene(), skipButton, false);
  show(scene(), watchAdsButton, true);
  if (pf::GameObject* panel = gameObject().child(0)) pf::ui::scaleIn(*panel);
  startSequence(skipDelay());
  startSequence(countUp());
}

pf::Sequence CheckReward::skipDelay() {
  co_await pf::waitUnscaledSeconds(SKIP_DELAY_SEC);
  // The reward may arrive during the wait and bring up the continue button, so the skip button
  // must not appear after it.
  if (!isWatchAd) show(scene(), skipButton, true);
}

// Moves the amount from one text to the other over one second: with a total of 200, the total text
// reads "+50" at t = 0.25. The loop stops once isWatchAd is set, otherwise it would write over the
// larger sum that the advertisement callback puts in the same text.
pf::Sequence CheckReward::countUp() {
  co_await pf::waitUnscaledSeconds(COUNT_DELAY_SEC);
  showParent(totalCoinDisplay, true);
  float t = 0.0f;
  while (!isWatchAd) {
    t = std::min(1.0f, t + scene().time().unscaledDeltaTime);
    setText(scene(), bonusCoinDisplay, "+" + std::to_string(static_cast<int>(bonusCoin * (1.0f - t))));
    setText(scene(), totalCoinDisplay, "+" + std::to_string(static_cast<int>(totalCoin * t)));
    if (t >= 1.0f) break;
    co_await pf::nextFrame();
  }
  showParent(bonusCoinDisplay, false);
}

void CheckReward::showParent(pf::ObjectRef text, bool shown) {
  if (pf::GameObject* t = scene().get(text); t && rewards::parentOf(t)) rewards::parentOf(t)->setActive(shown);
}

void CheckReward::WatchAdsToGetBonus() {
  if (!canClick || isWatchAd) return;
  // The callback can arrive after this component is destroyed. The copied pointer keeps the flag
  // itself alive, and onDestroy sets it to false.
  auto alive = alive_;
  rewards::requestRewarded(*this, "watch_ad_to_get_coin", "X2CoinEndGame", canClick, [this, alive] {
    // The alive flag must be tested first, since reading isWatchAd on a destroyed panel is
    // invalid. The button unlocks after AD_LOCK_SEC, so two requests can be open at once, each
    // with its own once-only guard; isWatchAd keeps the second from paying again.
    if (!*alive || isWatchAd) return;
    isWatchAd = true;
    show(scene(), watchAdsButton, false);
    rewards::pay(adRewardBonus, "X2CoinEndGame");
    adRewardBonus += totalCoin;  // four times the total: all this panel paid
    startSequence([](CheckReward* self) -> pf::Sequence {
      co_await pf::waitUnscaledSeconds(0.5f);
      self->showParent(self->bonusCoinDisplay, false);
      self->showParent(self->totalCoinDisplay, true);
      setText(self->scene(), self->totalCoinDisplay, "+" + std::to_string(self->adRewardBonus));
    }(this));
    show(scene(), continueButton, true);
    show(scene(), skipButton, false);
  });
}

// ---- Lose panel ----

void LosePanel::SetReward(int bonus, int havesCoin) {
  if (pf::GameObject* t = scene().get(bonusCoinsText); t && rewards::parentOf(t)) rewards::parentOf(t)->setActive(true);
  show(scene(), iconBonus, true);
  // Thirty percent of the level's gold, rounded down: 100 + 55 gives 4650 / 100 = 46. Multiplying
  // first keeps the integer division from cutting the result to zero or to whole steps of 30.
  totalcoins = (bonus + havesCoin) * 30 / 100;
  bonuscoins = bonus;
  havestcoin = havesCoin;
  temp = bonus;
  setText(scene(), bonusCoinsText, "+" + std::to_string(totalcoins));
  setText(scene(), totalCoinsText, "+0");
  // The total shows from the count on, so "+0" never stands on its own.
  if (pf::GameObject* t = scene().get(totalCoinsText); t && rewards::parentOf(t)) rewards::parentOf(t)->setActive(false);
  // Each call pays, so SetReward must be called once per showing.
  rewards::pay(totalcoins, "LoseLevel");
}

void LosePanel::onEnable() { startSequence(fadeAndCount()); }

pf::Sequence LosePanel::fadeAndCount() {
  auto* group = gameObject().getComponent<pf::UICanvasGroup>();
  if (group) group->alpha = 0.0f;
  float counter = 0.0f;
  // Without a canvas group, or with a duration of zero or less, the fade is skipped and the count
  // starts at once.
  while (group && counter < duration) {
    co_await pf::nextFrame();
    counter += scene().time().unscaledDeltaTime;
    group->alpha = std::min(1.0f, duration > 0.0f ? counter / duration : 1.0f);
  }
  if (group) group->alpha = 1.0f;
  if (pf::GameObject* txt = scene().get(totalCoinsText); txt && rewards::parentOf(txt)) rewards::parentOf(txt)->setActive(true);
  float t = 0.0f;
  while (true) {
    const float k = std::min(t, 1.0f);
    setText(scene(), bonusCoinsText, "+" + std::to_string(static_cast<int>(totalcoins * (1.0f - k))));
    setText(scene(), totalCoinsText, "+" + std::to_string(static_cast<int>(totalcoins * k)));
    if (k >= 1.0f) break;  // counted into the total: the row goes at once, no "+0" left standing
    co_await pf::nextFrame();
    t += scene().time().unscaledDeltaTime;
  }
  // Written again from the integer, because the count went through float, which cannot hold every
  // whole number above 16,777,216.
  setText(scene(), totalCoinsText, "+" + std::to_string(totalcoins));
  if (pf::GameObject* txt = scene().get(bonusCoinsText); txt && rewards::parentOf(txt)) rewards::parentOf(txt)->setActive(false);
  show(scene(), iconBonus, false);
}

// ---- Bonus gift ----

void BonusGiftPanel::showBar() {
  pf::GameObject* bar = scene().get(processItem);
  if (!bar) return;
  if (pf::GameObject* fillObj = bar->child(0))
    if (auto* img = fillObj->getComponent<pf::UIImage>()) img->setFillAmount(processValue / 100.0f);
  if (pf::GameObject* label = bar->child(1))
    if (auto* t = label->getComponent<pf::UIText>()) t->text = std::to_string(static_cast<int>(processValue)) + "%";
}

void BonusGiftPanel::onEnable() {
  show(scene(), skipButton, false);
  show(scene(), watchAdsButton, false);
  show(scene(), continueButton, false);
  show(scene(), coinEarn, false);
  if (pf::GameObject* icon = scene().get(giftIcon); icon && rewards::parentOf(icon)) rewards::parentOf(icon)->setActive(true);
  show(scene(), processItem, true);
  canClick = true;
  itemTaken = false;
  const int n = rewards::giftCycle();
  currentGiftIcon = "head" + std::to_string(n);
  if (pf::GameObject* icon = scene().get(giftIcon))
    if (auto* img = icon->getComponent<pf::UIImage>()) img->sprite = "Skin/Icon/" + currentGiftIcon;
  // The saved progress moves on before the animation starts, so closing the panel early does not
  // lose the visit. From 50 the store goes to 75 and the bar fills from 50 to 75. From 75 the
  // store goes back to 0, but currentProcessValue stays at 100, which is how fill() knows to offer
  // the item.
  const int p = rewards::giftProgress();
  processValue = static_cast<float>(p);
  currentProcessValue = p + rewards::GIFT_STEP;
  {
    PlayerPrefsUtil::Transaction tx;
    PlayerPrefsUtil::ProcessGiftBonus(currentProcessValue);
    if (currentProcessValue >= 100) {
      PlayerPrefsUtil::ProcessGiftBonus(0);
      PlayerPrefsUtil::CurrentBonusGift(rewards::nextGift(n));
    }
  }
  if (pf::GameObject* panel = gameObject().child(0)) pf::ui::scaleIn(*panel);
  startSequence(fill());
}

pf::Sequence BonusGiftPanel::fill() {
  showBar();
  co_await pf::waitUnscaledSeconds(1.0f);
  if (AudioManager* audio = AudioManager::Instance) audio->Play("FillProgress", false);
  // The bar gains one point per frame, so a step of 25 takes 25 frames and its length in seconds
  // depends on the frame rate.
  while (processValue < static_cast<float>(currentProcessValue)) {
    processValue += 1.0f;
    showBar();
    co_await pf::nextFrame();
  }
  if (currentProcessValue >= 100) {
    currentProcessValue = 0;
    show(scene(), continueButton, false);
    show(scene(), watchAdsButton, true);
    show(scene(), skipButton, true);
  } else {
    show(scene(), continueButton, true);
  }
}

void BonusGiftPanel::WatchAdToGetItem() {
  if (!canClick || itemTaken) return;
  // Same guard as in the end panel: alive is tested before any member, and itemTaken stops a
  // second accepted request from giving the item twice.
  auto alive = alive_;
  rewards::requestRewarded(*this, "watch_ad_to_get_item", "GiftEndGame", canClick, [this, alive] {
    if (!*alive || itemTaken) return;
    itemTaken = true;
    rewards::giveItem(currentGiftIcon);
    show(scene(), processItem, false);
    show(scene(), skipButton, false);
    show(scene(), watchAdsButton, false);
    show(scene(), continueButton, true);
    PlayerPrefsUtil::CurrentBonusGift(rewards::nextGift(rewards::giftCycle()));
  });
}

// ---- Surprise gift ----

void SurpriseGiftPanel::onEnable() {
  isOpenGift = false;
  canclick = true;
  paid_ = false;
  show(scene(), WatchAds, true);
  // The box was hidden at the end of the last opening, so it has to be switched on again here.
  show(scene(), giftBox, true);
  show(scene(), textReward, false);
  if (pf::GameObject* item = scene().get(itemReward); item && rewards::parentOf(item)) rewards::parentOf(item)->setActive(false);
  show(scene(), continueButton, false);
  show(scene(), skipButton, false);
  // Starts a fresh draw budget; drawUnownedItem adds to this count and never resets it.
  countCheck = 0;
  if (pf::GameObject* box = scene().get(giftBox)) pf::ui::scaleIn(*box, 0.5f);
  startSequence(skipDelay());
}

pf::Sequence SurpriseGiftPanel::skipDelay() {
  co_await pf::waitUnscaledSeconds(SKIP_DELAY_SEC);
  if (!isOpenGift) show(scene(), skipButton, true);
}

void SurpriseGiftPanel::WatchAdsToOpenGift() {
  if (!canclick || isOpenGift) return;
  auto alive = alive_;
  rewards::requestRewarded(*this, "watch_ad_to_get_item", "SurpriseGift", canclick, [this, alive] {
    if (!*alive || isOpenGift) return;
    AudioManager::PlayOneShotIfAny("Star Collect", 1.0f);
    isOpenGift = true;
    show(scene(), WatchAds, false);
    show(scene(), skipButton, false);
    pf::GameObject* box = scene().get(giftBox);
    // With a controller the box plays its opening, which ends in this panel's OpenBox; without one
    // the prize comes at once. The continue button stays hidden until OpenBox, so the player is
    // not offered a way on before the prize is given.
    if (auto* ctrl = box ? box->getComponent<GiftBoxController>() : nullptr)
      ctrl->PlayOpen();
    else
      OpenBox();
  });
}

void SurpriseGiftPanel::OpenBox() {
  // Separate from isOpenGift, which is already true when the opening starts; this one marks the
  // prize itself, so a second call gives nothing.
  if (paid_) return;
  paid_ = true;
  show(scene(), WatchAds, false);
  show(scene(), skipButton, false);
  show(scene(), continueButton, true);
  const int r = pf::sharedRandom().rangeInt(0, 100);
  // r runs from 0 to 99, so 71 to 99 gives a 29 in 100 chance to try for an item. If canOpenGift
  // is false or the draw returns an empty name, control falls through to gold, so the box still
  // yields something.
  if (r >= ITEM_CHANCE_FROM && GameMaster::Instance && GameMaster::Instance->canOpenGift) {
    const std::string item = rewards::drawUnownedItem(countCheck, DRAW_BUDGET);
    if (!item.empty()) {
      iconReward = item;
      if (pf::GameObject* img = scene().get(itemReward)) {
        if (pf::GameObject* frame = rewards::parentOf(img)) frame->setActive(true);
        img->setActive(true);
        if (auto* image = img->getComponent<pf::UIImage>()) image->sprite = "Skin/Icon/" + item;
      }
      rewards::giveItem(item);
      startSequence(hideBoxSoon());
      return;
    }
  }
  const int v = PlayerStats::Instance ? PlayerStats::Instance->playerCoinHavest.value : 0;
  // The upper bound is excluded: with a coin income of 100 the prize is between 1200 and 2499.
  coinReward = pf::sharedRandom().rangeInt(2 * v + 1000, 5 * v + 2000);
  setText(scene(), textReward, "+" + std::to_string(coinReward));
  show(scene(), textReward, true);
  rewards::pay(coinReward, "OpenSurpriseGift");
  startSequence(hideBoxSoon());
}

// A box with a GiftBoxController hides itself right after the prize, so this wait matters for a
// box without one.
pf::Sequence SurpriseGiftPanel::hideBoxSoon() {
  co_await pf::waitUnscaledSeconds(0.3f);
  show(scene(), giftBox, false);
}

void GiftBoxController::PlayOpen() { startSequence(opening()); }

pf::Sequence GiftBoxController::opening() {
  pf::ui::punchScale(gameObject(), 1.3f, OPEN_SEC * 0.5f);
  co_await pf::waitUnscaledSeconds(OPEN_SEC);
  OpenBox();
}

void GiftBoxController::OpenBox() {
  pf::GameObject* parent = rewards::parentOf(&gameObject());
  if (auto* panel = parent ? parent->getComponentInParent<SurpriseGiftPanel>() : nullptr) panel->OpenBox();
  // Hiding comes last because the opening sequence that called this runs on the same object. A box
  // with no SurpriseGiftPanel above it only hides.
  gameObject().setActive(false);
}
