// The player's stats: the formulas, gold in and out, keys, the paid and free upgrades, and the
// outfit lists read back from the store.
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(StatsTest, FormulasFollowTheLevel) {
  struct Case {
    StatKind kind;
    int level;
    int value, levelRead, price;
  };
  const Case cases[] = {
      {StatKind::Attack, 1, 35, 1, 200},
      {StatKind::Attack, 2, 45, 2, 400},
      {StatKind::Attack, 10, 125, 10, 2000},
      {StatKind::Defence, 1, 170, 1, 200},
      {StatKind::Defence, 3, 310, 3, 600},
      {StatKind::CoinHavest, 1, 60, 1, 200},
      {StatKind::CoinHavest, 7, 120, 7, 1400},
      // Out of range: the nearest sound level, never a negative price.
      {StatKind::Attack, 0, 35, 1, 200},
      {StatKind::Defence, -40, 170, 1, 200},
      {StatKind::CoinHavest, INT_MAX, 10 * Stats::MAX_LEVEL + 50, Stats::MAX_LEVEL, 200 * Stats::MAX_LEVEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind) << " level " << c.level);
    Stats s = Stats::at(c.kind, c.level);
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.level, c.levelRead);
    EXPECT_EQ(s.goldRequire, c.price);
    EXPECT_GT(s.goldRequire, 0);
  }
}

class PlayerStatsTest : public ::testing::Test {
protected:
  void SetUp() override {
    pf::setStore(&store);
    GameRes::hooks = {};
  }
  void TearDown() override {
    scene.reset();
    GameRes::hooks = {};
    pf::setStore(nullptr);
  }

  // A fresh PlayerStats on a scene object, after its first frame's work, with every link
  // recording into this fixture.
  PlayerStats& make() {
    scene = std::make_unique<pf::Scene>();
    PlayerStats& ps = scene->createObject("PlayerStats").addComponent<PlayerStats>();
    ps.links.equipOnMainChar = [this](const std::string& n) { equipped.push_back(n); };
    ps.links.playSound = [this](const std::string& n, float) { sounds.push_back(n); };
    ps.links.logEvent = [this](const std::string& e) { events.push_back(e); };
    ps.links.showGift = [this](const std::string& p, std::function<void(bool)> cb) {
      placements.push_back(p);
      pendingAd = std::move(cb);
    };
    ps.links.display = [this](const PlayerStats&, int offered) { lastOffer = offered; };
    ps.start();
    return ps;
  }

  pf::MemoryStore store;
  std::unique_ptr<pf::Scene> scene;
  std::vector<std::string> equipped, sounds, events, placements;
  std::function<void(bool)> pendingAd;
  int lastOffer = -1;
};

TEST_F(PlayerStatsTest, FreshStoreGivesTheStartingStats) {
  PlayerStats& ps = make();
  EXPECT_EQ(PlayerStats::Instance, &ps);
  EXPECT_EQ(ps.playerATK.value, 35);
  EXPECT_EQ(ps.playerHP.value, 170);
  EXPECT_EQ(ps.playerCoinHavest.value, 60);
  for (StatKind k : {StatKind::Attack, StatKind::Defence, StatKind::CoinHavest}) EXPECT_EQ(ps.stat(k).goldRequire, 200);
}

TEST_F(PlayerStatsTest, DamagedStoredLevelsReadAsSoundOnesAndAreSavedBack) {
  struct Case {
    int stored, read;
  };
  const Case cases[] = {{0, 1}, {-7, 1}, {INT_MAX, Stats::MAX_LEVEL}, {INT_MIN, 1}, {12, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store.setInt("ATK_Level", c.stored);
    pf::log::LogCapture log;
    PlayerStats& ps = make();
    EXPECT_EQ(ps.playerATK.level, c.read);
    EXPECT_GT(ps.playerATK.goldRequire, 0);
    EXPECT_EQ(log.count("ATK_Level"), c.stored == c.read ? 0u : 1u);
    ps.SaveData();
    EXPECT_EQ(store.getInt("ATK_Level", 0), c.read);
  }
}

TEST_F(PlayerStatsTest, GoldInAndOut) {
  enum Op { Add, Spend };
  struct Case {
    const char* name;
    int start;
    Op op;
    int amount;
    bool result;
    int balance;
  };
  const Case cases[] = {
      {"reward", 10, Add, 5, true, 15},
      {"purchase", 250, Spend, 200, true, 50},
      {"purchase of the whole balance", 200, Spend, 200, true, 0},
      // A short balance is kept, not emptied for nothing.
      {"purchase the player cannot pay", 150, Spend, 200, false, 150},
      // A negative amount would turn a reward into a charge or a price into a gift.
      {"negative reward", 100, Add, -30, false, 100},
      {"negative price", 100, Spend, -30, false, 100},
      {"reward at the top of the balance", INT_MAX - 1, Add, 10, true, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerStats& ps = make();
    GameRes::Gold(c.start);
    int displays = 0;
    ps.links.display = [&](const PlayerStats&, int) { ++displays; };
    bool ok = c.op == Add ? ps.AddCoins(c.amount, "Test", false) : ps.SpendCoins(c.amount, "Test", false);
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(GameRes::Gold(), c.balance);
    EXPECT_EQ(displays, c.result ? 1 : 0);
  }
}

TEST_F(PlayerStatsTest, KeysStopAtThree) {
  const int cases[][2] = {{0, 1}, {2, 3}, {3, 3}, {9, 3}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    store.setInt("CurrentKeyPlayer", c[0]);
    make().AddKey();
    EXPECT_EQ(store.getInt("CurrentKeyPlayer", -99), c[1]);
  }
}

// Records (gold, attack level) at every point a kill could leave on disk: each write outside a
// transaction and each transaction's commit.
class CommitRecorder final : public pf::KeyValueStore {
public:
  std::optional<pf::Value> get(std::string_view key) const override { return inner_.get(key); }
  bool set(std::string_view key, const pf::Value& value) override {
    const bool ok = inner_.set(key, value);
    if (!inTransaction()) record();
    return ok;
  }
  bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
  void forEach(const Visitor& visit) const override { inner_.forEach(visit); }
  std::vector<std::pair<int, int>> states;

protected:
  bool commitTransaction() override {
    record();
    return true;
  }

private:
  void record() { states.emplace_back(inner_.getInt("game_res_gold", 0), inner_.getInt("ATK_Level", 1)); }
  pf::MemoryStore inner_;
};

TEST_F(PlayerStatsTest, APaidUpgradeCommitsThePriceAndTheLevelTogether) {
  CommitRecorder rec;
  pf::setStore(&rec);
  PlayerStats& ps = make();
  GameRes::Gold(250);
  rec.states.clear();
  ps.UpgradeATK();
  ASSERT_FALSE(rec.states.empty());
  for (auto [gold, level] : rec.states) {
    SCOPED_TRACE(::testing::Message() << gold << " gold at level " << level);
    EXPECT_TRUE((gold == 250 && level == 1) || (gold == 50 && level == 2));
  }
  EXPECT_EQ(rec.states.back(), std::make_pair(50, 2));
  scene.reset();
  pf::setStore(&store);
}

// A win owes its end panel's gold from the win's own commit; the panel pays it, or, when the
// game was closed first, the next start does.
TEST_F(PlayerStatsTest, AnOwedEndRewardIsPaidOnceByThePanelOrByTheNextStart) {
  struct Case {
    const char* name;
    int owed;
    bool panelPays;
    int gold;
  };
  const Case cases[] = {
      {"the panel pays", 700, true, 100 + 700},
      {"closed before the panel: the next start pays", 700, false, 100 + 700},
      {"nothing owed", 0, false, 100},
      {"a damaged debt pays nothing", -50, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.setInt("game_res_gold", 100);
    store.setInt("pending_end_reward", 0);
    PlayerStats& ps = make();
    PlayerStats::OweEndReward(c.owed);
    if (c.panelPays) ps.PayEndReward(c.owed);
    pf::log::LogCapture log;
    make();  // the next start
    EXPECT_EQ(GameRes::Gold(), c.gold);
    EXPECT_EQ(store.getInt("pending_end_reward", -1), 0);
    EXPECT_EQ(log.contains("not paid"), !c.panelPays && c.owed > 0);
    make();
    EXPECT_EQ(GameRes::Gold(), c.gold) << "paid twice";
  }
}

TEST_F(PlayerStatsTest, PaidUpgradeThenOneFreeUpgradeForAnAd) {
  PlayerStats& ps = make();
  GameRes::Gold(250);
  ps.UpgradeATK();
  EXPECT_EQ(GameRes::Gold(), 50);
  EXPECT_EQ(ps.playerATK.level, 2);
  EXPECT_EQ(ps.playerATK.value, 45);
  EXPECT_EQ(ps.playerATK.goldRequire, 400);
  EXPECT_EQ(store.getInt("ATK_Level", 0), 2);
  EXPECT_EQ(events, std::vector<std::string>{"button_upgrade_atk_click"});
  EXPECT_EQ(sounds, std::vector<std::string>{"Upgrade"});
  // The button now offers the next level for an ad.
  EXPECT_EQ(lastOffer, 1);
  EXPECT_TRUE(ps.canWatchVideoToUpgrade);

  // An ad that ends without the reward grants nothing and keeps the offer.
  ps.UpgradeATK();
  ASSERT_EQ(placements, std::vector<std::string>{"UpgradeAtkLevel"});
  pendingAd(false);
  EXPECT_EQ(ps.playerATK.level, 2);
  EXPECT_TRUE(ps.canWatchVideoToUpgrade);

  ps.UpgradeATK();
  pendingAd(true);
  pendingAd(true);  // a facade that reports the reward twice still pays one level
  EXPECT_EQ(ps.playerATK.level, 3);
  EXPECT_EQ(store.getInt("ATK_Level", 0), 3);
  EXPECT_EQ(GameRes::Gold(), 50);
  EXPECT_FALSE(ps.canWatchVideoToUpgrade);
  EXPECT_EQ(lastOffer, 0);

  // The offer is spent: another tap on the unaffordable button asks for nothing.
  placements.clear();
  ps.UpgradeATK();
  EXPECT_TRUE(placements.empty());
  EXPECT_EQ(ps.playerATK.level, 3);
}

TEST_F(PlayerStatsTest, TheOfferFollowsTheLastPaidUpgradeAndItsPlacement) {
  struct Case {
    void (PlayerStats::*upgrade)();
    StatKind kind;
    const char* placement;
  };
  const Case cases[] = {
      {&PlayerStats::UpgradeDEF, StatKind::Defence, "UpgradeDEFLevel"},
      {&PlayerStats::UpgradeCoinHavest, StatKind::CoinHavest, "UpgradeMoneyLevel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    PlayerStats& ps = make();
    placements.clear();
    GameRes::Gold(200);
    (ps.*c.upgrade)();
    EXPECT_EQ(ps.currentStatUpgrade, static_cast<int>(c.kind));
    EXPECT_EQ(lastOffer, static_cast<int>(c.kind));
    // Attack was never bought: tapping it neither charges nor asks for an ad.
    ps.UpgradeATK();
    EXPECT_TRUE(placements.empty());
    (ps.*c.upgrade)();
    EXPECT_EQ(placements, std::vector<std::string>{c.placement});
  }
}

TEST_F(PlayerStatsTest, AnAdAnsweringAfterTheStatsAreGoneGrantsNothing) {
  PlayerStats& ps = make();
  GameRes::Gold(200);
  ps.UpgradeATK();
  ps.UpgradeATK();
  ASSERT_TRUE(pendingAd);
  scene->destroy(ps.gameObject());
  scene->frame(1.0f / 60.0f);
  EXPECT_EQ(PlayerStats::Instance, nullptr);
  pendingAd(true);
  EXPECT_EQ(store.getInt("ATK_Level", 0), 2);
}

TEST_F(PlayerStatsTest, OutfitListsAreReadFromTheStoreEveryTime) {
  PlayerStats& ps = make();
  EXPECT_TRUE(ps.CheckItem("head3"));
  // Written behind PlayerStats' back (another screen, a restored save): seen at once.
  store.setString("ItemOwned", "head3+");
  EXPECT_FALSE(ps.CheckItem("head3"));
  EXPECT_EQ(ps.LoadItemOwned(), std::vector<std::string>{"head3"});

  ps.CostumeUnlock("head7");
  EXPECT_EQ(store.getString("ItemOwned", ""), "head3+head7+");
  EXPECT_EQ(store.getString("CurrentItemOutfit", ""), "head7");
  EXPECT_EQ(ps.itemsOwned, (std::vector<std::string>{"head3", "head7"}));

  // Already owned: worn again, the list does not grow.
  ps.CostumeUnlock("head3");
  EXPECT_EQ(store.getString("ItemOwned", ""), "head3+head7+");
  EXPECT_EQ(store.getString("CurrentItemOutfit", ""), "head3");
  EXPECT_EQ(equipped, (std::vector<std::string>{"head7", "head3"}));

  ps.OpenSkin("head12");
  ps.OpenSkin("head12");
  EXPECT_EQ(store.getString("ItemOpenned", ""), "head12");
  EXPECT_EQ(ps.itemOpennedArr, std::vector<std::string>{"head12"});
}

TEST_F(PlayerStatsTest, DamagedListsDropRepeatsAndNamesThatAreNotOutfits) {
  // A repeat (two writers that each checked a stale copy) and fields that are not items.
  store.setString("ItemOwned", "head2+hat+++head2+head9+xx");
  pf::log::LogCapture log;
  PlayerStats& ps = make();
  EXPECT_EQ(ps.LoadItemOwned(), (std::vector<std::string>{"head2", "head9"}));
  EXPECT_FALSE(ps.CheckItem("head2"));
  EXPECT_TRUE(ps.CheckItem("hat"));
  EXPECT_GE(log.count("not outfit items"), 1u);
  log.clear();
  ps.LoadItemOwned();
  EXPECT_EQ(log.count("not outfit items"), 1u);  // one line per read, naming them all
  EXPECT_TRUE(log.contains("'hat'"));
}

TEST_F(PlayerStatsTest, OutfitOperationsRefuseNamesThatAreNotItems) {
  PlayerStats& ps = make();
  store.setString("CurrentItemOutfit", "head4");
  for (const char* bad : {"hat", "head", "headx", "head-1", "Head2", " head2", "head100"}) {
    SCOPED_TRACE(bad);
    pf::log::LogCapture log;
    ps.CostumeUnlock(bad);
    ps.OpenSkin(bad);
    ps.EquipCostume(bad);
    EXPECT_EQ(log.count("not an outfit item"), 3u);
  }
  EXPECT_EQ(store.getString("ItemOwned", ""), "");
  EXPECT_EQ(store.getString("ItemOpenned", ""), "");
  EXPECT_EQ(store.getString("CurrentItemOutfit", ""), "head4");
  EXPECT_TRUE(equipped.empty());

  // An empty name takes the outfit off, the lead's model with it ("head0" clears its head).
  ps.EquipCostume("", true);
  EXPECT_EQ(store.getString("CurrentItemOutfit", ""), "head0");
  EXPECT_EQ(equipped, std::vector<std::string>{"head0"});
}

}  // namespace
