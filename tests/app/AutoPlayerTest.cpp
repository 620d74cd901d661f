// The automatic player as a player would judge it: it takes neutrals and keeps its members, it
// spends gold on the menu's upgrade buttons, answers rewarded offers by its policy, and ten levels
// played headless leave the store holding what the lines say.
#include "app/LevelSession.h"
#include "app/RunStampede.h"
#include "crowd/AlliesController.h"
#include "game/GameScene.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AutoPlayer : public ::testing::Test {
protected:
  ~AutoPlayer() override { close(); }

  void close() {
    session.reset();
    game.reset();
    runner.reset();
    pf::setStore(nullptr);
    store.reset();
  }

  // A fresh store at level 1 holding this much gold, and the game scene on it.
  void open(int gold, app::LevelSessionDef def = {}, uint32_t seed = 5) {
    close();
    store = std::make_unique<pf::MemoryStore>();
    pf::setStore(store.get());
    store->setInt(StoreKeys::game_res_gold, gold);
    runner = std::make_unique<pf::HeadlessRunner>(pf::HeadlessRunnerDef{.stepSec = 1.0f / 60.0f, .seed = seed});
    game = buildGameScene(runner->scene());
    session = std::make_unique<app::LevelSession>(*runner, *game, def);
  }

  int statLevels() const {
    return store->getInt(StoreKeys::ATK_Level, 1) + store->getInt(StoreKeys::DEF_Level, 1) +
           store->getInt(StoreKeys::CoinHavestLevel, 1);
  }

  std::unique_ptr<pf::MemoryStore> store;
  std::unique_ptr<pf::HeadlessRunner> runner;
  std::unique_ptr<GameSceneParts> game;
  std::unique_ptr<app::LevelSession> session;
};

// The first level sets rows of four neutrals across the track between pairs of blocks: a crowd
// that only weaved took 4 of 23 there. Steering to rows ahead and round the blocks, it takes
// far more and loses no member on the way.
TEST_F(AutoPlayer, OnTheFirstLevelItTakesAThirdOfTheNeutralsAndLosesNoMember) {
  size_t most = 0;
  app::LevelSessionDef def;
  def.watch = [&](app::LevelSession&) {
    if (game->crowd) most = std::max(most, game->crowd->memberCount());
  };
  open(0, def);
  const app::LevelRecord r = session->playLevel();
  EXPECT_EQ(r.result, app::LevelResult::Win);
  EXPECT_EQ(r.neutrals, 23);
  EXPECT_GE(r.gathered * 3, r.neutrals) << "gathered " << r.gathered;
  EXPECT_EQ(static_cast<size_t>(r.gathered), most) << "members were lost on the road";
}

// With --spend the player taps the cheapest upgrade it can pay, as the buttons show the prices,
// until none is affordable; without it the gold stays for the player.
TEST_F(AutoPlayer, SpendingBuysUpgradesUntilTheGoldCoversNoneAndOnlyWhenAsked) {
  for (bool spend : {false, true}) {
    SCOPED_TRACE(spend ? "spend" : "keep");
    app::LevelSessionDef def;
    def.spend = spend;
    open(3000, def);
    const int before = statLevels();
    const app::LevelRecord r = session->playLevel();
    if (!spend) {
      EXPECT_EQ(session->upgradesBought(), 0);
      EXPECT_EQ(statLevels(), before);
      EXPECT_EQ(r.goldBefore, 3000);
      continue;
    }
    EXPECT_GE(session->upgradesBought(), 3);
    EXPECT_EQ(statLevels(), before + session->upgradesBought());
    // What was left when the run started pays for none of the three.
    ASSERT_NE(game->playerStats, nullptr);
    for (StatKind k : {StatKind::Attack, StatKind::Defence, StatKind::CoinHavest})
      EXPECT_LT(r.goldBefore, game->playerStats->stat(k).goldRequire) << static_cast<int>(k);
  }
}

// An ad button is decided once while it is shown and tapped at most once, so an offer that
// brings no ad is never tapped for ever; shown again later, it is a new offer.
TEST_F(AutoPlayer, RewardedOffersAreTakenByThePolicyOncePerShowing) {
  struct Case {
    app::AdPolicy policy;
    bool takes;
  };
  for (const Case& c : {Case{app::AdPolicy::None, false}, Case{app::AdPolicy::All, true}}) {
    SCOPED_TRACE(app::adPolicyName(c.policy));
    app::LevelSessionDef def;
    def.ads = c.policy;
    open(0, def);
    pf::GameObject& ad = runner->scene().createObject("WatchAds");
    pf::GameObject& other = runner->scene().createObject("GetMoreKeys");
    EXPECT_EQ(session->takesAd(ad), c.takes);
    EXPECT_EQ(session->takesAd(ad), c.takes) << "asked again before the tap: the same answer";
    session->tappedAd(ad);
    EXPECT_FALSE(session->takesAd(ad)) << "tapped once already";
    ad.setActive(false);
    EXPECT_EQ(session->takesAd(other), c.takes);
    ad.setActive(true);
    EXPECT_EQ(session->takesAd(ad), c.takes) << "shown again: a new offer";
  }
  // A coin toss, the same for the same seed.
  auto tosses = [&](uint32_t seed) {
    app::LevelSessionDef def;
    def.ads = app::AdPolicy::Random;
    def.adSeed = seed;
    open(0, def);
    std::vector<pf::GameObject*> buttons;
    for (int i = 0; i < 40; ++i) buttons.push_back(&runner->scene().createObject("WatchAds"));
    std::vector<bool> taken;
    for (pf::GameObject* b : buttons) taken.push_back(session->takesAd(*b));
    return taken;
  };
  const std::vector<bool> a = tosses(9);
  EXPECT_EQ(a, tosses(9));
  EXPECT_NE(std::count(a.begin(), a.end(), true), 0);
  EXPECT_NE(std::count(a.begin(), a.end(), false), 0);
  for (const char* name : {"none", "all", "random"}) EXPECT_EQ(app::adPolicyName(*app::adPolicyNamed(name)), std::string(name));
  EXPECT_FALSE(app::adPolicyNamed("some"));
}

// ---- the executable ----

struct AutoPlayerRun : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("stampede_bot_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dataDir() const { return " --data-dir " + dir.string(); }
};

using apptest::jsonLines;

// Ten levels from a fresh store with a fixed seed, buying upgrades: normal levels, a boss every
// third, a bonus level after three wins, the chest room once three keys are held; and the store
// afterwards holds the level, gold and keys the lines printed.
TEST_F(AutoPlayerRun, TenLevelsFromAFreshStoreLeaveTheStoreAsTheLinesSay) {
  const apptest::CommandRun r =
      apptest::runStampede("play --headless --levels 10 --seed 5 --spend --json" + dataDir(), "", 600);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<nlohmann::json> lines = jsonLines(r.out);
  ASSERT_EQ(lines.size(), 11u) << r.out;
  int winsInARow = 0, wins = 0;
  bool boss = false, bonus = false;
  for (size_t i = 0; i < 10; ++i) {
    const nlohmann::json& l = lines[i];
    ASSERT_FALSE(l.is_discarded()) << r.out;
    SCOPED_TRACE(l.dump());
    EXPECT_NE(l["result"], "cut_off");
    EXPECT_GT(l["neutrals"].get<int>(), 0);
    boss = boss || l["kind"] == "boss";
    if (l["kind"] == "bonus") {
      bonus = true;
      EXPECT_GE(winsInARow, 3) << "a bonus level comes after three wins";
      winsInARow = 0;
      continue;
    }
    if (l["result"] == "win") ++wins, ++winsInARow;
    // The third key opens the chest room after its level, where the player spends them.
    EXPECT_LT(l["keys"].get<int>(), 3) << "three keys held and no chest room";
  }
  EXPECT_TRUE(boss);
  EXPECT_TRUE(bonus);
  EXPECT_GE(wins, 6) << "the player should progress";
  const nlohmann::json& last = lines[9];
  const nlohmann::json& summary = lines[10];
  pf::SqliteStore s;
  ASSERT_TRUE(s.open(dir / "store.db"));
  EXPECT_EQ(s.getInt(std::string(StoreKeys::game_res_level), 0), summary["level_after"].get<int>());
  EXPECT_GT(summary["level_after"].get<int>(), 6);
  EXPECT_EQ(s.getInt(std::string(StoreKeys::game_res_gold), -1), last["gold_after"].get<int>());
  EXPECT_EQ(s.getInt(std::string(StoreKeys::CurrentKeyPlayer), 0), last["keys"].get<int>());  // 0: the game's own default
}

// --until-level stops once the store reaches the level, and says so (status 4) when its bound
// comes first.
TEST_F(AutoPlayerRun, UntilALevelStopsThereOrSaysTheBoundCameFirst) {
  const apptest::CommandRun a = apptest::runStampede("play --headless --until-level 3 --seed 5 --json" + dataDir(), "", 300);
  ASSERT_EQ(a.status, 0) << a.out;
  const std::vector<nlohmann::json> lines = jsonLines(a.out);
  ASSERT_GE(lines.size(), 3u) << a.out;
  EXPECT_EQ(lines.back()["level_after"], 3) << a.out;
  EXPECT_EQ(lines[lines.size() - 2]["result"], "win") << "it stops right after the win that reached level 3";

  const apptest::CommandRun b = apptest::runStampede("play --headless --until-level 40 --levels 1 --seed 5" + dataDir(), "", 300);
  EXPECT_EQ(b.status, 4) << b.out;
  EXPECT_NE(b.out.find("level 40 not reached in 1 levels"), std::string::npos) << b.out;
}

}  // namespace
