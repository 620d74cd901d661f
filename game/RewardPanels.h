#pragma once
// The panels that hand out rewards between levels, each with a rewarded-advertisement offer:
// the end panel (CheckReward), the lose panel (LosePanel), the bonus gift bar (BonusGiftPanel)
// and the surprise gift box (SurpriseGiftPanel with its GiftBoxController). Gold goes through
// PlayerStats::AddCoins and items through PlayerStats::CostumeUnlock, each payout in one store
// transaction. Every panel resets its buttons when it is shown and pays once per showing.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <functional>
#include <memory>
#include <string>

namespace rewards {

inline constexpr float AD_LOCK_SEC = 3.0f;
inline constexpr int GIFT_STEP = 25;
inline constexpr int GIFT_CYCLE = 18;  // the bonus gift offers head1 .. head18 in turn

// Asks the ad facade for a rewarded show. An accepted request (0) locks the button for
// AD_LOCK_SEC; onReward runs at most once, on AD_REWARD_OK only. Returns the facade's answer
// (-2 without a facade).
int requestRewarded(pf::Component& owner, const std::string& event, const std::string& placement,
                    bool& canClick, std::function<void()> onReward);

// The bonus gift's stored progress (0, 25, 50 or 75) and cycle position (1..18); a damaged
// value reads as the nearest sound one with a log line and is written back.
int giftProgress();
int giftCycle();
// The cycle position after n (18 wraps to 1).
int nextGift(int n);
// Draws an outfit item the player does not own: each draw adds 1 to draws and gives up with
// "" once draws reaches budget.
std::string drawUnownedItem(int& draws, int budget);
// Texts and shows of a panel's child object (missing ones are skipped).
void setText(pf::Scene& scene, pf::ObjectRef obj, const std::string& text);
void show(pf::Scene& scene, pf::ObjectRef obj, bool shown);
pf::GameObject* parentOf(pf::GameObject* o);
// Records what the end panel of the level just won will pay (call inside the win's
// transaction, after the level counter moved on): the panel pays it seconds later, and a game
// killed in between pays it at its next start (PlayerStats::PayOwedEndReward).
void oweEndPanel(bool isBonus);

}  // namespace rewards

// The end panel after a battle or a bonus stage: pays the level's gold at once and offers three
// times as much again for an advertisement ("X2CoinEndGame").
class CheckReward : public pf::Component {
public:
  pf::ObjectRef skipButton, watchAdsButton, continueButton, winTitle;
  pf::ObjectRef bonusCoinDisplay, totalCoinDisplay;  // objects with a UIText
  pf::ObjectRef adAmountText;                        // the text on the advertisement button
  int bonusCoin = 0, havestCoin = 0, totalCoin = 0, adRewardBonus = 0;
  float temp = 0.0f;
  bool isWatchAd = false, canClick = true;

  static constexpr float SKIP_DELAY_SEC = 3.0f;
  static constexpr float COUNT_DELAY_SEC = 2.0f;

  // Called just before the panel is shown: fills the texts and pays bonus + harvest.
  void SetReward(int bonus, int havest);
  void WatchAdsToGetBonus();
  void ResetClick() { canClick = true; }

  void onEnable() override;
  void onDestroy() override { *alive_ = false; }

private:
  pf::Sequence skipDelay();
  pf::Sequence countUp();
  void showParent(pf::ObjectRef text, bool shown);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The lose panel after the crowd is wiped out on the road: a consolation amount, paid at once.
class LosePanel : public pf::Component {
public:
  int bonuscoins = 0, havestcoin = 0, totalcoins = 0, temp = 0;
  float duration = 2.0f;
  pf::ObjectRef bonusCoinsText, totalCoinsText, iconBonus;  // the bonus text's parent is shown with it

  void SetReward(int bonus, int havesCoin);
  void onEnable() override;

private:
  pf::Sequence fadeAndCount();
};

// The bonus gift bar: 25 % per visit; at 100 % the next outfit of the cycle for an
// advertisement ("GiftEndGame").
class BonusGiftPanel : public pf::Component {
public:
  pf::ObjectRef processItem;  // child 0 an image with a fill amount, child 1 a text
  pf::ObjectRef continueButton, watchAdsButton, skipButton, giftIcon, coinEarn;
  int currentProcessValue = 0;
  std::string currentGiftIcon;
  float processValue = 0.0f;
  bool canClick = true;
  bool itemTaken = false;  // this showing's item was given

  void WatchAdToGetItem();
  void ResetClick() { canClick = true; }
  void onEnable() override;
  void onDestroy() override { *alive_ = false; }

private:
  void showBar();
  pf::Sequence fill();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The surprise gift after a gift pickup: the box opens for an advertisement ("SurpriseGift") and
// yields an outfit not yet owned or gold.
class SurpriseGiftPanel : public pf::Component {
public:
  pf::ObjectRef giftBox, skipButton, WatchAds, continueButton;
  pf::ObjectRef textReward, itemReward;  // itemReward: an image inside a parent frame
  int coinReward = 0, countCheck = 0;
  std::string iconReward;
  bool isOpenGift = false, canclick = true;

  static constexpr float SKIP_DELAY_SEC = 2.0f;
  static constexpr int ITEM_CHANCE_FROM = 71;  // r in [0, 100) at or above this may give an item
  static constexpr int DRAW_BUDGET = 50;

  void WatchAdsToOpenGift();
  void ResetClick() { canclick = true; }
  // The box's opening has ended: the prize.
  void OpenBox();
  void onEnable() override;
  void onDestroy() override { *alive_ = false; }

private:
  pf::Sequence skipDelay();
  pf::Sequence hideBoxSoon();
  bool paid_ = false;  // this showing's prize was given
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The gift box: its opening (a shake and pop) ends by calling OpenBox on the panel above it and
// hiding itself.
class GiftBoxController : public pf::Component {
public:
  static constexpr float OPEN_SEC = 0.6f;
  void PlayOpen();
  void OpenBox();

private:
  pf::Sequence opening();
};
