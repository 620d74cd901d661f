#include "progression/PlayerStats.h"

#include "platform/core/Log.h"
#include "platform/resource/ResourcePath.h"
#include "progression/GameRes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "progression/PlayerPrefsUtil.h"

#include <algorithm>

Stats Stats::at(StatKind kind, int level) {
  Stats s;
  s.level = std::clamp(level, 1, MAX_LEVEL);
  switch (kind) {
    case StatKind::Attack: s.value = 10 * s.level + 25; break;
    case StatKind::Defence: s.value = 70 * s.level + 100; break;
    case StatKind::CoinHavest: s.value = 10 * s.level + 50; break;
  }
  s.goldRequire = 200 * s.level;
  return s;
}

namespace {

struct UpgradeRow {
  StatKind kind;
  const char* event;
  const char* spendSource;
  const char* placement;
};
constexpr UpgradeRow kUpgrades[] = {
    {StatKind::Attack, "button_upgrade_atk_click", "UpgradeATK", "UpgradeAtkLevel"},
    {StatKind::Defence, "button_upgrade_def_click", "UpgradeDEF", "UpgradeDEFLevel"},
    {StatKind::CoinHavest, "button_upgrade_coin_click", "UpgradeMoneyLevel", "UpgradeMoneyLevel"},
};

const UpgradeRow& rowFor(StatKind kind) { return kUpgrades[static_cast<int>(kind) - 1]; }

// A stored level the formulas can use: below 1 (never written by the game) or past the
// largest price is taken as the nearest sound level, said once per load.
int soundLevel(const char* key, int stored) {
  int level = std::clamp(stored, 1, Stats::MAX_LEVEL);
  if (level != stored) pf::log::warn("checkplay: stored {} = {} is out of range; read as {}", key, stored, level);
  return level;
}

// The stored list as the game may use it: outfit names only, each once, in stored order.
std::vector<std::string> cleanList(const char* key, const std::string& packed) {
  std::vector<std::string> out;
  std::string dropped;
  for (std::string& name : PlayerPrefsUtil::unpackItems(packed)) {
    bool bad = !PlayerStats::isOutfitName(name);
    if (bad || std::find(out.begin(), out.end(), name) != out.end()) {
      if (bad) dropped += (dropped.empty() ? "'" : ", '") + name + "'";
      continue;
    }
    out.push_back(std::move(name));
  }
  if (!dropped.empty()) pf::log::warn("checkplay: {} holds names that are not outfit items ({}); ignored", key, dropped);
  return out;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

bool PlayerStats::isOutfitName(const std::string& name) { return pf::isOutfitItemName(name); }

void PlayerStats::awake() {
  // The newest stats object answers; its scene closing (which runs no onDestroy) clears the slot.
  Instance = nullptr;
  pf::claimInstance(Instance, this);
  LoadData();
  // The worn outfit must be one the player owns (a damaged or edited store may say otherwise):
  // anything else is taken off before the lead or the fighter puts it on.
  const std::string worn = PlayerPrefsUtil::CurrentItemOutfit();
  if (!worn.empty() && worn != NO_OUTFIT && !contains(LoadItemOwned(), worn)) {
    pf::log::warn("checkplay: the worn outfit '{}' is not owned; none is worn", worn);
    PlayerPrefsUtil::CurrentItemOutfit(NO_OUTFIT);
  }
}

void PlayerStats::start() {
  PayOwedEndReward();
  canWatchVideoToUpgrade = false;
  LoadItemOwned();
  UpdateDisplay();
}

void PlayerStats::onDestroy() {
  pf::releaseInstance(Instance, this);
}

bool PlayerStats::AddCoins(int value, const std::string& where, bool isLog) {
  if (value < 0) {
    pf::log::warn("checkplay: AddCoins({}, {}) refused: a reward cannot be negative", value, where);
    return false;
  }
  bool ok = GameRes::AddGold(value, where, isLog, 0);
  SaveData();
  UpdateDisplay();
  return ok;
}

void PlayerStats::OweEndReward(int gold) { PlayerPrefsUtil::pendingEndReward(std::max(gold, 0)); }

bool PlayerStats::PayEndReward(int gold) {
  PlayerPrefsUtil::Transaction tx;
  const bool ok = AddCoins(gold, "EndGame", true);
  PlayerPrefsUtil::pendingEndReward(0);
  return ok;
}

void PlayerStats::PayOwedEndReward() {
  const int owed = PlayerPrefsUtil::pendingEndReward();
  if (owed == 0) return;
  if (owed < 0) {
    pf::log::warn("checkplay: stored end reward {} is negative; dropped", owed);
    PlayerPrefsUtil::pendingEndReward(0);
    return;
  }
  pf::log::warn("checkplay: the last win's {} gold was not paid (the game closed before its panel); paid now", owed);
  PayEndReward(owed);
}

bool PlayerStats::SpendCoins(int value, const std::string& where, bool isLog) {
  if (value < 0) {
    pf::log::warn("checkplay: SpendCoins({}, {}) refused: a price cannot be negative", value, where);
    return false;
  }
  // GameRes would empty a short balance; a purchase the player cannot pay for takes nothing.
  if (GameRes::Gold() < value) {
    pf::log::warn("checkplay: SpendCoins({}, {}) refused: only {} gold", value, where, GameRes::Gold());
    return false;
  }
  bool ok = GameRes::AddGold(-value, where, isLog, 0);
  SaveData();
  UpdateDisplay();
  return ok;
}

void PlayerStats::AddKey() {
  PlayerPrefsUtil::CurrentKeyPlayer(std::min(PlayerPrefsUtil::CurrentKeyPlayer() + 1, MAX_KEYS));
  SaveData();
  UpdateDisplay();
}

void PlayerStats::LoadData() {
  playerATK.level = soundLevel("ATK_Level", PlayerPrefsUtil::ATKLevel());
  playerHP.level = soundLevel("DEF_Level", PlayerPrefsUtil::DEFLevel());
  playerCoinHavest.level = soundLevel("CoinHavestLevel", PlayerPrefsUtil::CoinHavestLevel());
  UpdateStatsInfo();
  UpdateDisplay();
}

void PlayerStats::SaveData() {
  PlayerPrefsUtil::ATKLevel(playerATK.level);
  PlayerPrefsUtil::DEFLevel(playerHP.level);
  PlayerPrefsUtil::CoinHavestLevel(playerCoinHavest.level);
}

void PlayerStats::UpdateStatsInfo() {
  playerATK = Stats::at(StatKind::Attack, playerATK.level);
  playerHP = Stats::at(StatKind::Defence, playerHP.level);
  playerCoinHavest = Stats::at(StatKind::CoinHavest, playerCoinHavest.level);
}

Stats& PlayerStats::statRef(StatKind kind) {
  switch (kind) {
    case StatKind::Attack: return playerATK;
    case StatKind::Defence: return playerHP;
    case StatKind::CoinHavest: break;
  }
  return playerCoinHavest;
}

const Stats& PlayerStats::stat(StatKind kind) const { return const_cast<PlayerStats*>(this)->statRef(kind); }

void PlayerStats::UpgradeATK() { Upgrade(StatKind::Attack); }
void PlayerStats::UpgradeDEF() { Upgrade(StatKind::Defence); }
void PlayerStats::UpgradeCoinHavest() { Upgrade(StatKind::CoinHavest); }

void PlayerStats::Upgrade(StatKind kind) {
  // The price and the new level are one outcome: a kill or a full disk between two commits
  // would take the gold and give nothing.
  PlayerPrefsUtil::Transaction tx;
  const UpgradeRow& row = rowFor(kind);
  Stats& s = statRef(kind);
  if (GameRes::Gold() >= s.goldRequire) {
    if (links.logEvent) links.logEvent(row.event);
    if (links.playSound) links.playSound("Upgrade", 1.0f);
    if (links.restartUpgradeFx) links.restartUpgradeFx(kind);
    if (SpendCoins(s.goldRequire, row.spendSource, true)) {
      s.level = std::min(s.level + 1, Stats::MAX_LEVEL);
      currentStatUpgrade = static_cast<int>(kind);
      if (links.trackEvent) links.trackEvent("upgrade");
    }
  } else if (currentStatUpgrade == static_cast<int>(kind) && canWatchVideoToUpgrade) {
    if (links.showGift) {
      // The stats may be gone when a late ad result arrives, and one offer pays once even if
      // the facade reports the reward twice.
      pf::Ref<PlayerStats> self(this);
      links.showGift(row.placement, [self, kind](bool rewarded) {
        if (rewarded && self && self->canWatchVideoToUpgrade) self->rewardUpgrade(kind);
      });
    }
  }
  SaveData();
  UpdateStatsInfo();
  UpdateDisplay();
}

void PlayerStats::rewardUpgrade(StatKind kind) {
  const UpgradeRow& row = rowFor(kind);
  Stats& s = statRef(kind);
  if (links.logEvent) links.logEvent(row.event);
  if (links.playSound) links.playSound("Upgrade", 1.0f);
  if (links.restartUpgradeFx) links.restartUpgradeFx(kind);
  s.level = std::min(s.level + 1, Stats::MAX_LEVEL);
  currentStatUpgrade = 0;
  canWatchVideoToUpgrade = false;
  SaveData();
  UpdateStatsInfo();
  UpdateDisplay();
  if (links.trackEvent) links.trackEvent("upgrade");
}

int PlayerStats::offeredFreeUpgrade() const {
  int gold = GameRes::Gold();
  // The order is the menu's: attack, then coin income, then defence.
  if (currentStatUpgrade == 1 && gold < playerATK.goldRequire) return 1;
  if (currentStatUpgrade == 3 && gold < playerCoinHavest.goldRequire) return 3;
  if (currentStatUpgrade == 2 && gold < playerHP.goldRequire) return 2;
  return 0;
}

void PlayerStats::UpdateDisplay() {
  int offered = offeredFreeUpgrade();
  if (offered != 0) canWatchVideoToUpgrade = true;
  if (links.display) links.display(*this, offered);
}

void PlayerStats::UpdateCoinDisplay() {
  if (links.coinDisplay) links.coinDisplay(GameRes::Gold());
}

const std::vector<std::string>& PlayerStats::LoadItemOwned() {
  itemsOwned = cleanList("ItemOwned", PlayerPrefsUtil::ItemOwned());
  return itemsOwned;
}

const std::vector<std::string>& PlayerStats::LoadItemOpen() {
  itemOpennedArr = cleanList("ItemOpenned", PlayerPrefsUtil::ItemOpenned());
  return itemOpennedArr;
}

void PlayerStats::CostumeUnlock(const std::string& name) {
  if (!isOutfitName(name)) {
    pf::log::warn("checkplay: CostumeUnlock('{}') ignored: not an outfit item", name);
    return;
  }
  PlayerPrefsUtil::CurrentItemOutfit(name);
  if (links.equipOnMainChar) links.equipOnMainChar(name);
  if (!contains(LoadItemOwned(), name))
    PlayerPrefsUtil::ItemOwned(PlayerPrefsUtil::packItem(PlayerPrefsUtil::ItemOwned(), name));
  LoadItemOwned();
}

void PlayerStats::OpenSkin(const std::string& name) {
  if (!isOutfitName(name)) {
    pf::log::warn("checkplay: OpenSkin('{}') ignored: not an outfit item", name);
    return;
  }
  if (!contains(LoadItemOpen(), name))
    PlayerPrefsUtil::ItemOpenned(PlayerPrefsUtil::packItem(PlayerPrefsUtil::ItemOpenned(), name));
  LoadItemOpen();
}

void PlayerStats::EquipCostume(const std::string& itemName, bool /*deSelect*/) {
  if (!itemName.empty() && !isOutfitName(itemName)) {
    pf::log::warn("checkplay: EquipCostume('{}') ignored: not an outfit item", itemName);
    return;
  }
  PlayerPrefsUtil::CurrentItemOutfit(itemName.empty() ? NO_OUTFIT : itemName);
  // Taking an item off must also clear the lead's head: an empty name would leave the old
  // model on it, so the lead is handed the stored "no outfit".
  if (links.equipOnMainChar) links.equipOnMainChar(itemName.empty() ? NO_OUTFIT : itemName);
}

bool PlayerStats::CheckItem(const std::string& name) { return !contains(LoadItemOwned(), name); }
