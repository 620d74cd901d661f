#pragma once
// PlayerStats: the player's three upgradable stats, the gateway every gold reward and purchase
// goes through, the chest-key counter and the owned and revealed outfit lists. One per game
// scene, reached through Instance.
//
// The outfit lists have one owner, the store: every read path (the lists, CheckItem, the shop's
// price) reloads "ItemOwned" / "ItemOpenned" first, drops repeated names and names that are not
// an outfit item ("head" + one or two digits) with one log line, and only then answers. The vectors below
// are that last reload, never a second source of truth.
//
// This folder sits below the crowd, the HUD, the ad facade and analytics, so what PlayerStats
// asks of them goes through Links, each a no-op until the game scene fills it in.
#include "platform/scene/Component.h"
#include "progression/Stats.h"

#include <functional>
#include <string>
#include <vector>

class PlayerStats : public pf::Component {
public:
  static inline PlayerStats* Instance = nullptr;

  struct Links {
    // Puts the outfit item on the crowd's main character (an empty name takes nothing off).
    std::function<void(const std::string& itemName)> equipOnMainChar;
    // Plays a sound effect by name at volume 0..1.
    std::function<void(const std::string& name, float volume)> playSound;
    // Analytics event without parameters.
    std::function<void(const std::string& event)> logEvent;
    // Attribution event after an upgrade.
    std::function<void(const std::string& event)> trackEvent;
    // Rewarded advertisement for placement; onResult hears true only for a granted reward
    // (every other end of the show is false). Unset: no ad is asked for.
    std::function<void(const std::string& placement, std::function<void(bool rewarded)> onResult)> showGift;
    // Restarts the upgrade effect of a stat (switch off and on).
    std::function<void(StatKind)> restartUpgradeFx;
    // The menu's upgrade buttons, badges and coin text. offered is the stat whose button
    // offers a free upgrade for an advertisement, or 0.
    std::function<void(const PlayerStats&, int offered)> display;
    // Only the coin text, set to the gold balance.
    std::function<void(int gold)> coinDisplay;
  };
  Links links;

  static constexpr int MAX_KEYS = 3;
  static constexpr const char* NO_OUTFIT = "head0";

  Stats playerATK, playerHP, playerCoinHavest;
  int currentStatUpgrade = 0;  // 0 none, else the StatKind of the last paid upgrade
  bool canWatchVideoToUpgrade = false;
  int currentSurpriseGift = 0;  // 1 after a gift pickup, until the chest screen takes it
  std::vector<std::string> itemsOwned;
  std::vector<std::string> itemOpennedArr;

  // Gold in (a reward) or out (a purchase), through GameRes into the store; where names the
  // source for the resource log. A negative amount is refused (false, one log line): a reward
  // never takes gold and a purchase never gives it. SpendCoins refuses, changing nothing, when
  // the balance is short. Both then save and refresh the display.
  bool AddCoins(int value, const std::string& where, bool isLog);

  // A won level's end-panel payout is owed from the win's own commit (call inside the win's
  // transaction) until the panel pays it, so a kill between the two cannot lose it.
  static void OweEndReward(int gold);
  // The panel's payout: gold in and the debt cleared, one transaction.
  bool PayEndReward(int gold);
  // A debt left by a game closed before its panel: paid on the stats' first frame.
  void PayOwedEndReward();
  bool SpendCoins(int value, const std::string& where, bool isLog);
  // One more chest key, at most MAX_KEYS held.
  void AddKey();

  // The three levels from the store (a damaged level, below 1 or absurdly high, reads as the
  // nearest sound one with a log line), then the formulas and the display.
  void LoadData();
  // The three levels back to the store.
  void SaveData();
  void UpdateStatsInfo();

  // The menu's upgrade buttons: a paid upgrade when affordable, else the free offer through a
  // rewarded advertisement when this stat holds it; always saves and refreshes.
  void UpgradeATK();
  void UpgradeDEF();
  void UpgradeCoinHavest();
  void Upgrade(StatKind kind);

  void UpdateDisplay();
  void UpdateCoinDisplay();
  // The stat offered for a free upgrade now (0 none): the last paid upgrade, when it has left
  // the player unable to afford the next level.
  int offeredFreeUpgrade() const;

  const Stats& stat(StatKind kind) const;

  // Reload the stored lists (see the top of the file) and return them.
  const std::vector<std::string>& LoadItemOwned();
  const std::vector<std::string>& LoadItemOpen();
  // Gives and wears an outfit item; a name that is not an outfit item changes nothing.
  void CostumeUnlock(const std::string& name);
  // Marks an outfit item as revealed in the shop.
  void OpenSkin(const std::string& name);
  // Wears itemName ("head0" is stored for an empty name). deSelect has no effect.
  void EquipCostume(const std::string& itemName, bool deSelect = false);
  // True when the player does not own the item yet, read from the store.
  bool CheckItem(const std::string& name);

  // "head" followed by one or two digits, the one rule that also guards outfit resource paths.
  static bool isOutfitName(const std::string& name);

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  Stats& statRef(StatKind kind);
  void rewardUpgrade(StatKind kind);
};
