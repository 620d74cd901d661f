// Whole levels on the real game scene, played by the automatic player at a fixed step and seed:
// how a level ends (the fight won or lost, the bonus chest), what the store keeps between
// levels, and that every level comes to an end.
#include "app/LevelSession.h"
#include "crowd/BossController.h"
#include "crowd/EndGameBattle.h"
#include "crowd/PlaneScore.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "app/PlaySession.h"
#include "app/CampaignSession.h"
#include "platform/core/Random.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <memory>

namespace {

// The player's store as a test leaves it before the scene opens (the stats read it on creation).
struct Progress {
  int level = 1;
  int atk = 1, def = 1, coin = 1;
  int bonusMap = -2;  // -1: a bonus level is due
  int bossDamage = -1, bossHealth = -1;
};

class WholeLevel : public ::testing::Test {
protected:
  ~WholeLevel() override { close(); }

  void close() {
    session.reset();
    game = nullptr;
    runner = nullptr;
    play.reset();
    pf::setStore(nullptr);
    store.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // A fresh store with this progress, and the game scene on it.
  void open(const Progress& p, app::LevelSessionDef def = {}, uint32_t seed = 5) {
    close();
    store = std::make_unique<pf::MemoryStore>();
    pf::setStore(store.get());
    GameRes::Level(p.level);
    store->setInt(StoreKeys::ATK_Level, p.atk);
    store->setInt(StoreKeys::DEF_Level, p.def);
    store->setInt(StoreKeys::CoinHavestLevel, p.coin);
    PlayerPrefsUtil::memIdxbonusMap(p.bonusMap);
    PlayerPrefsUtil::maxCurrentDamageEnemy(p.bossDamage);
    PlayerPrefsUtil::maxCurrentHealthEnemy(p.bossHealth);
    play = apptest::openCampaign("stampede_whole_", seed, dir);
    runner = &play->headless();
    game = &play->game();
    session = std::make_unique<app::LevelSession>(*runner, *game, def);
  }

  std::unique_ptr<pf::MemoryStore> store;
  std::filesystem::path dir;
  std::unique_ptr<app::PlaySession> play;
  pf::HeadlessRunner* runner = nullptr;
  GameSceneParts* game = nullptr;
  std::unique_ptr<app::LevelSession> session;
};

// Where the boss lay when its plane closed the battle, against that plane's place.
struct Rest {
  bool seen = false;
  int plane = -1;
  int target = -1;
  float bossZ = 0.0f;
  float planeZ = 0.0f;
};

TEST_F(WholeLevel, AStrongFighterWinsTheBossRestsOnTheIncomePlaneAndTheNextLevelMeetsAFreshBoss) {
  Rest rest;
  app::LevelSessionDef def;
  def.watch = [&rest](app::LevelSession& s) {
    const EndGameBattle* b = s.battle();
    if (!b || !b->isFinish || rest.seen) return;
    rest.seen = true;
    rest.plane = b->restedPlane;
    rest.target = b->targetPlaneIndex;
    const BossController* boss = b->enemy.get();
    if (const pf::GameObject* follow = boss ? boss->scene().get(boss->followObj) : nullptr)
      rest.bossZ = follow->transform().position().z;
    if (rest.plane >= 0 && rest.plane < static_cast<int>(b->listPlane.size()))
      if (const PlaneScore* plane = b->listPlane[static_cast<size_t>(rest.plane)].get())
        rest.planeZ = plane->gameObject().transform().position().z;
  };
  open({.level = 5, .atk = 40, .def = 40, .coin = 3}, def);

  const app::LevelRecord r = session->playLevel();
  ASSERT_EQ(r.result, app::LevelResult::Win) << app::levelLine(r);
  ASSERT_TRUE(rest.seen);
  EXPECT_EQ(rest.target, 13) << "coin-income level 3 aims at plane 3 + 10";
  EXPECT_EQ(rest.plane, 13);
  EXPECT_EQ(r.plane, 13);
  EXPECT_NEAR(rest.bossZ, rest.planeZ, 10.0f) << "the boss lies on the plane that closed the battle";
  // The fight used the stored level-5 boss; the win clears it for the next level.
  ASSERT_TRUE(r.boss.has_value());
  EXPECT_EQ(r.boss->damage, 75);
  EXPECT_EQ(r.boss->health, 350);
  EXPECT_EQ(GameRes::Level(), 6);
  EXPECT_EQ(PlayerPrefsUtil::maxCurrentDamageEnemy(), -1);
  EXPECT_EQ(PlayerPrefsUtil::maxCurrentHealthEnemy(), -1);

  const app::LevelRecord next = session->playLevel();
  EXPECT_EQ(next.level, 6);
  if (next.boss) {
    EXPECT_EQ(next.boss->damage, 85) << "level 6 sets up its own boss";
  }
}

TEST_F(WholeLevel, AWeakFighterLosesAndTheReplayMeetsTheSameBoss) {
  // A first-level fighter against the level-7 boss (95 a blow, 434 health).
  open({.level = 7});
  const app::LevelRecord first = session->playLevel();
  ASSERT_EQ(first.result, app::LevelResult::LoseBattle) << app::levelLine(first);
  ASSERT_TRUE(first.boss.has_value());
  EXPECT_EQ(GameRes::Level(), 7) << "a lost battle keeps the level";
  EXPECT_EQ(PlayerPrefsUtil::maxCurrentDamageEnemy(), first.boss->damage);
  EXPECT_EQ(PlayerPrefsUtil::maxCurrentHealthEnemy(), first.boss->health);

  const app::LevelRecord replay = session->playLevel();
  EXPECT_EQ(replay.level, 7);
  ASSERT_TRUE(replay.boss.has_value()) << app::levelLine(replay);
  EXPECT_EQ(replay.boss->damage, first.boss->damage);
  EXPECT_EQ(replay.boss->health, first.boss->health);
}

TEST_F(WholeLevel, ABonusLevelPaysExactlyThreeHundredGoldAndLeadsBackToANormalLevel) {
  // Level 3 won: the counter already shows 4 and the bonus is due.
  open({.level = 4, .bonusMap = -1});
  const app::LevelRecord bonus = session->playLevel();
  ASSERT_EQ(bonus.kind, app::LevelKind::Bonus);
  ASSERT_EQ(bonus.result, app::LevelResult::Win) << app::levelLine(bonus);
  // Coins on the bonus track pay on the way; the chest pays after the crowd arrives, then the
  // result panel pays the won bonus stage's amount (level 4 as stored, income 60).
  const UIController::Reward panel = UIController::endGameReward(true, true, 4, 60);
  EXPECT_EQ(bonus.goldAfter - session->goldOnArrival(), 300 + panel.bonus + panel.havest) << app::levelLine(bonus);
  EXPECT_EQ(PlayerPrefsUtil::memIdxbonusMap(), -2);

  const app::LevelRecord next = session->playLevel();
  EXPECT_EQ(next.level, 4);
  EXPECT_NE(next.kind, app::LevelKind::Bonus) << app::levelLine(next);
}

// On level 1 the boss holds its first swing until the player's first tap, or 3 s into the
// fight when no tap comes.
TEST_F(WholeLevel, TheFirstBossWaitsForTheFirstTapOrThreeSeconds) {
  struct Case {
    const char* name;
    int tapAfterFrames;  // -1: no tap
    int firstSwingBy;    // frames into the fight
    int notBefore;
  };
  const Case cases[] = {
      {"no tap", -1, 3 * 60 + 2, 3 * 60 - 2},
      {"tap at 1 s", 60, 60 + 3, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({.level = 1});
    session->setTapping(false);
    ASSERT_TRUE(session->runUntilFight()) << "the crowd never reached the fight";
    const EndGameBattle* b = session->battle();
    ASSERT_NE(b, nullptr);
    int firstSwing = -1;
    for (int f = 0; f < 5 * 60 && firstSwing < 0; ++f) {
      if (f == c.tapAfterFrames) {
        ASSERT_TRUE(session->tapAttackButton());
      }
      runner->runFrames(1);
      if (b->enemyCombo != 0) firstSwing = f + 1;
    }
    ASSERT_GT(firstSwing, 0) << "the boss never swung";
    EXPECT_GE(firstSwing, c.notBefore);
    EXPECT_LE(firstSwing, c.firstSwingBy);
  }
}

// A strong player wins level after level: each of the first twelve, bonus levels among them,
// must come to its result. A track may end on a jump pad, so the crowd can reach the arena
// in the air; it must still meet the boss.
TEST_F(WholeLevel, EveryLevelOfAStrongRunComesToAnEnd) {
  app::LevelSessionDef def;
  def.cutOffSec = 180.0f;
  open({.atk = 60, .def = 60}, def);
  for (int i = 0; i < 12; ++i) {
    const app::LevelRecord r = session->playLevel();
    ASSERT_NE(r.result, app::LevelResult::CutOff) << app::levelLine(r);
    if (r.kind != app::LevelKind::Bonus && r.result != app::LevelResult::LoseRoad) {
      EXPECT_EQ(r.result, app::LevelResult::Win) << app::levelLine(r);
    }
  }
  EXPECT_GE(GameRes::Level(), 9);
}

// A level that never ends is a bug; the session must come back with a clear result rather
// than hang. A bound shorter than the road stands in for the endless level.
TEST_F(WholeLevel, ALevelThatRunsPastItsBoundIsCutOff) {
  app::LevelSessionDef def;
  def.cutOffSec = 2.0f;
  open({.level = 2}, def);
  const app::LevelRecord r = session->playLevel();
  EXPECT_EQ(r.result, app::LevelResult::CutOff);
  EXPECT_LT(r.gameSeconds, 2.5);
  EXPECT_NE(app::levelLine(r).find("\"result\":\"cut_off\""), std::string::npos);
}

}  // namespace
