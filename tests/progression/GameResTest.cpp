/*
 * Checks the currency, level and play-time rules of GameRes against an in-memory store and a
 * hand-driven clock. The fixture swaps both into process-wide slots, records resource logs through
 * a hook, and clears the static hooks, handlers and times around each test. A change passes from
 * AddGold or AddCrystal to the stored balance, clamped to 0..kMax, while the log record and the
 * gold event carry the unclamped sum. Delayed changes go through a dispatcher hook that the tests
 * run by hand, so order and timing are under their control.
 */
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

class GameResTest : public ::testing::Test {
protected:
  void SetUp() override {
    pf::setStore(&store);
    pf::setClock(&clock);
    GameRes::hooks = {};
    // The hook captures the fixture, so it must not outlive it; TearDown empties the hooks for
    // that reason.
    GameRes::hooks.logResource = [this](const ResourceLogRecord& r) { logged.push_back(r); };
    GameRes::OnAddGold.clear();
    GameRes::timeStartGame = GameRes::timeEndGame = 0;
    GameRes::duarationPlayLv = 0;
  }
  void TearDown() override {
    GameRes::hooks = {};
    GameRes::OnAddGold.clear();
    // The store and clock are members of the fixture and were handed out by address, so both
    // pointers are withdrawn before the members are destroyed.
    pf::setStore(nullptr);
    pf::setClock(nullptr);
  }

  pf::MemoryStore store;
  pf::ManualClock clock{1'700'000'000'000};
  // Records pile up in order over a whole test; a test that runs several cases either clears them
  // or looks at the last one.
  std::vector<ResourceLogRecord> logged;
};

TEST_F(GameResTest, FreshInstallReadsLevelOneAndEmptyBalances) {
  EXPECT_EQ(GameRes::Level(), 1);
  EXPECT_EQ(GameRes::Gold(), 0);
  EXPECT_EQ(GameRes::Crystal(), 0);
  GameRes::Level(4);
  GameRes::Gold(30);
  GameRes::Crystal(2);
  // The fallbacks 0 and -1 differ from the expected values, so a key that was never written fails
  // the check instead of passing by luck.
  EXPECT_EQ(store.getInt("game_res_level", 0), 4);
  EXPECT_EQ(store.getInt("game_res_gold", -1), 30);
  EXPECT_EQ(store.getInt("game_res_crystal", -1), 2);
  // Not cached: a write behind GameRes's back is seen at once.
  store.setInt("game_res_gold", 77);
  EXPECT_EQ(GameRes::Gold(), 77);
}

TEST_F(GameResTest, AStoredDebtReadsAsAnEmptyBalanceAndCannotBeSpent) {
  for (const char* key : {"game_res_gold", "game_res_crystal"}) {
    SCOPED_TRACE(key);
    store.setInt(key, -500);
    const bool gold = std::string(key) == "game_res_gold";
    EXPECT_EQ(gold ? GameRes::Gold() : GameRes::Crystal(), 0);
    EXPECT_FALSE(gold ? GameRes::isAddGold(-1) : GameRes::isAddCrystal(-1));
    // A reward starts from the empty balance, not from the debt.
    EXPECT_TRUE(gold ? GameRes::AddGold(100, "Test", true, 0) : GameRes::AddCrystal(100, "Test", true, 0));
    EXPECT_EQ(store.getInt(key, 0), 100);
    // ASSERT rather than EXPECT: calling back() on an empty vector would be undefined, so the test
    // has to stop here.
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().valueBefore, 0);
  }
}

TEST_F(GameResTest, GoldChangesClampAtZeroAndLogWhatWasAsked) {
  struct Case {
    int start, change;
    bool result;
    int balance;
    const char* flow;
    // Wider than int because the logged sum is not clamped: 50 - 80 leaves a balance of 0 but logs
    // -30, and kMax - 5 + 10 logs kMax + 5, which an int cannot hold.
    int64_t loggedAfter;
  };
  const Case cases[] = {
      {50, -80, false, 0, "sink", -30},
      {50, -50, true, 0, "sink", 0},
      {50, 0, true, 50, "sink", 50},
      {50, 1, true, 51, "source", 51},
      {0, kMin, false, 0, "sink", kMin},
      // A gain past the largest balance saturates instead of wrapping negative.
      {kMax - 5, 10, true, kMax, "source", int64_t{kMax} + 5},
      // A balance found negative (the game never writes one) counts as empty.
      {-10, 5, true, 5, "source", 5},
      {-10, -1, false, 0, "sink", -1},
  };
  // Differs from the fresh-install level of 1, so the record's level is shown to come from the
  // stored one.
  GameRes::Level(9);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.change));
    GameRes::Gold(c.start);
    logged.clear();
    EXPECT_EQ(GameRes::AddGold(c.change, "UpgradeATK", true, 0), c.result);
    EXPECT_EQ(GameRes::Gold(), c.balance);
    ASSERT_EQ(logged.size(), 1u);
    const auto& r = logged[0];
    EXPECT_EQ(r.level, 9);
    EXPECT_EQ(r.flowType, c.flow);
    EXPECT_EQ(r.itemType, "gold");
    EXPECT_EQ(r.itemId, 1);
    EXPECT_EQ(r.currency, "gold");
    // The amount is the change as requested, even when less could be taken: 50 - 80 logs -80, not
    // -50.
    EXPECT_EQ(r.amount, c.change);
    EXPECT_EQ(r.valueBefore, std::max(c.start, 0));
    EXPECT_EQ(r.valueAfter, c.loggedAfter);
    EXPECT_EQ(r.des, "UpgradeATK");
  }
}

TEST_F(GameResTest, CrystalFollowsTheSameRuleWithItsOwnRecordAndNoGoldEvent) {
  int raised = 0;
  GameRes::OnAddGold.subscribe([&](int, int, float) { ++raised; });
  GameRes::Crystal(5);
  EXPECT_FALSE(GameRes::AddCrystal(-6, "Shop", true, 0));
  EXPECT_EQ(GameRes::Crystal(), 0);
  EXPECT_TRUE(GameRes::AddCrystal(3, "Chest", false, 0));
  EXPECT_EQ(GameRes::Crystal(), 3);
  ASSERT_EQ(logged.size(), 1u);  // the second change was not logged
  EXPECT_EQ(logged[0].itemType, "crystal");
  EXPECT_EQ(logged[0].itemId, 2);
  EXPECT_EQ(logged[0].currency, "crystal");
  // 5 - 6 is logged as -1 although the balance stops at 0, the same as for gold.
  EXPECT_EQ(logged[0].valueAfter, -1);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(GameRes::Gold(), 0);
}

TEST_F(GameResTest, CanAddChecksWithoutOverflow) {
  struct Case {
    int balance, change;
    bool ok;
  };
  // Two rows have sums outside int's range or at its edge: kMax + kMax must still be allowed and 0
  // + kMin refused. With a stored -1 the balance counts as 0, so a change of 0 passes and -1 does
  // not.
  const Case cases[] = {{50, -50, true}, {50, -51, false}, {0, 0, true},
                        {0, kMin, false}, {kMax, kMax, true}, {-1, 0, true}, {-1, -1, false}};
  for (const auto& c : cases) {
    GameRes::Gold(c.balance);
    GameRes::Crystal(c.balance);
    EXPECT_EQ(GameRes::isAddGold(c.change), c.ok) << c.balance << " " << c.change;
    EXPECT_EQ(GameRes::isAddCrystal(c.change), c.ok) << c.balance << " " << c.change;
  }
}

TEST_F(GameResTest, OnAddGoldIsRaisedBeforeTheChange) {
  GameRes::Gold(50);
  std::vector<std::tuple<int, int, float, int>> seen;
  // The handler also reads the balance while it runs, which is what shows that the event comes
  // before the write: it sees 50 next to an announced, unclamped result of -30.
  auto token = GameRes::OnAddGold.subscribe(
      [&](int before, int after, float extra) { seen.emplace_back(before, after, extra, GameRes::Gold()); });
  GameRes::AddGold(-80, "x", false, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_tuple(50, -30, 0.0f, 50));

  GameRes::OnAddGold.unsubscribe(token);
  GameRes::AddGold(10, "x", false, 0);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(GameResTest, HandlersMayUnsubscribeWhileTheEventIsRaised) {
  int first = 0, second = 0;
  // Declared before subscribing because the handler needs its own token, which exists only once
  // subscribe has returned; capturing by reference lets it read the later value.
  AddGoldEvent::Token t1 = 0;
  t1 = GameRes::OnAddGold.subscribe([&](int, int, float) {
    ++first;
    GameRes::OnAddGold.unsubscribe(t1);
  });
  GameRes::OnAddGold.subscribe([&](int, int, float) { ++second; });
  GameRes::AddGold(1, "x", false, 0);
  GameRes::AddGold(1, "x", false, 0);
  EXPECT_EQ(first, 1);
  // Two raises reach the second handler, so the first one leaving during the first raise made it
  // miss nothing.
  EXPECT_EQ(second, 2);
  EXPECT_EQ(GameRes::OnAddGold.handlerCount(), 1u);
}

TEST_F(GameResTest, DelayedChangeReturnsAtOnceAndAppliesWhenTheDispatcherRunsIt) {
  std::vector<std::pair<float, std::function<void()>>> queued;
  // Holds the callbacks instead of waiting, so the test picks the moment each one runs.
  GameRes::hooks.runDelayed = [&](float sec, std::function<void()> fn) {
    queued.emplace_back(sec, std::move(fn));
  };
  GameRes::Gold(20);
  EXPECT_TRUE(GameRes::AddGold(100, "AdsInShop", true, 2.0f));
  EXPECT_TRUE(GameRes::AddGold(-500, "Overspend", true, 1.0f));  // true whatever comes later
  EXPECT_EQ(GameRes::Gold(), 20);
  EXPECT_TRUE(logged.empty());
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].first, 2.0f);

  queued[0].second();
  EXPECT_EQ(GameRes::Gold(), 120);
  // Runs against the 120 left by the first callback: 120 - 500 clamps to 0.
  queued[1].second();
  EXPECT_EQ(GameRes::Gold(), 0);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1].valueBefore, 120);  // the balance when the change ran
}

TEST_F(GameResTest, DelayedChangeWithoutADispatcherIsAppliedNotLost) {
  // Must exist before the change is made, since it has to catch the line logged during that call.
  pf::log::LogCapture logs;
  EXPECT_TRUE(GameRes::AddGold(100, "x", false, 2.0f));
  EXPECT_EQ(GameRes::Gold(), 100);
  EXPECT_TRUE(logs.contains("no dispatcher"));
}

TEST_F(GameResTest, SettingTheLevelRunsTheTrackingCheckAfterStoring) {
  // Stays empty if the hook never runs, which keeps that failure apart from a wrong level.
  std::optional<int> levelSeen;
  GameRes::hooks.requestIDFA = [&] { levelSeen = GameRes::Level(); };
  GameRes::Level(2);
  EXPECT_EQ(levelSeen, 2);
}

TEST_F(GameResTest, PlayTimeBookkeeping) {
  GameRes::endLevel();  // no level running: nothing recorded
  EXPECT_EQ(GameRes::timeEndGame, 0);

  // A leftover from an earlier level, which startLevel has to reset to 0.
  GameRes::duarationPlayLv = 7.5f;
  GameRes::startLevel();
  EXPECT_EQ(GameRes::timeStartGame, 1'700'000'000'000);
  EXPECT_EQ(GameRes::timeEndGame, 0);
  EXPECT_EQ(GameRes::duarationPlayLv, 0.0f);
  clock.advance(42'500);
  GameRes::endLevel();
  EXPECT_EQ(GameRes::timeEndGame - GameRes::timeStartGame, 42'500);
}

TEST_F(GameResTest, BalancesAreNotPlayerPrefsKeys) {
  // The two gateways split the keys; writing progress through one never touches the other.
  PlayerPrefsUtil::ATKLevel(3);
  GameRes::AddGold(10, "x", false, 0);
  // One entry from each call above; a third would mean that one of them also wrote another key.
  EXPECT_EQ(store.snapshot().size(), 2u);
}

}  // namespace
