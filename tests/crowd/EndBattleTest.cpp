// The end battle on the headless game scene: the crowd runs into a real arena, fuses into the
// fighter and boxes the boss through taps on the attack button; the beaten boss is thrown onto
// the score planes.
#include "ads/AdsHelper.h"
#include "crowd/AlliesController.h"
#include "crowd/AllyJumping.h"
#include "crowd/BattlePanel.h"
#include "crowd/BossController.h"
#include "crowd/BossCostumes.h"
#include "crowd/CrowdSceneSupport.h"
#include "crowd/EndGameBattle.h"
#include "platform/camera/VirtualCamera.h"
#include "crowd/PlaneScore.h"
#include "crowd/PoolStuff.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/UiLayout.h"
#include "platform/template/Instantiate.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <optional>

#include <cmath>

namespace {

using P = PlayerPrefsUtil;
// The finger is held at this one spot for the whole approach, so nothing is dragged and the crowd
// runs straight at the arena.
constexpr glm::vec2 kBattleCentre{270.0f, 480.0f};
// The arena's origin on the track. Distances into the arena are added to it, so a plane 370 units
// in lies at z 376.
constexpr float kArenaZ = 6.0f;

// An ad facade that "shows" every interstitial and keeps its callback for the test to answer.
class HeldAds : public AdsHelper {
public:
  // Each showFull replaces this, so a test can answer only the latest ad. It may be called several
  // times, as a real ad can report more than one event.
  AdCallBack pending;
  int shows = 0;
  std::string where;
  int level = 0;
  // Returns true without calling cb, which leaves the game waiting with the ad "open" until the
  // test calls pending.
  bool showFull(bool, int lv, const std::string& showWhere, bool, AdCallBack cb) override {
    ++shows;
    where = showWhere;
    level = lv;
    pending = std::move(cb);
    return true;
  }
};

struct Fighter {
  int level;    // the level being played
  int atk, def; // the player's upgrade levels
};

// Tests call enter() or layArena() first: battle and arena are null until then, and both point
// into objects owned by the scene.
struct EndBattle : crowdtest::CrowdScene {
  EndGameBattle* battle = nullptr;
  pf::GameObject* arena = nullptr;

  // The arena laid a few steps ahead of the crowd, the player's stats and level set, and the
  // run started with a held finger, so the crowd runs into the entry line.
  void enter(const Fighter& f, int coinLevel = 1) {
    // The fixture's constructor has already built the scene and run a frame, so the new levels are
    // stored first, then loaded into PlayerStats, and only then is the arena made.
    GameRes::Level(f.level);
    P::ATKLevel(f.atk);
    P::DEFLevel(f.def);
    P::CoinHavestLevel(coinLevel);
    if (PlayerStats::Instance) PlayerStats::Instance->LoadData();
    pf::InstantiateOptions o;
    o.position = glm::vec3(0.0f, 0.0f, kArenaZ);
    arena = pf::instantiate(scene, "BattleEndGame", o);
    // ASSERT_* needs a function returning void, which is why the results are left in arena and
    // battle rather than returned.
    ASSERT_NE(arena, nullptr);
    battle = arena->getComponent<EndGameBattle>();
    ASSERT_NE(battle, nullptr);
    runner.runFrames(2);
    // Input is scheduled for a frame that has not run yet, and frame() + 1 is the earliest one.
    const int64_t f0 = runner.frame() + 1;
    runner.pressAt(f0, kBattleCentre);
    // ENDGAME is the sign that the entry line was crossed. The limit of 600 frames is 10 s at 60
    // frames per second.
    ASSERT_TRUE(runner.runUntil([&] { return game->gameMaster->gameStates == GAME_STATES::ENDGAME; }, 600))
        << "the crowd never reached the arena";
    // The finger is lifted so that later taps on the button begin as new presses. The release
    // falls on the next frame, and the two frames below carry it out.
    runner.releaseAt(runner.frame() + 1, kBattleCentre);
    runner.runFrames(2);
  }

  // enter() without its run: the arena laid and the stats set.
  void layArena(const Fighter& f) {
    // The coin-income level is left as stored, and no finger is pressed: the caller starts the run
    // and chooses its moments.
    GameRes::Level(f.level);
    P::ATKLevel(f.atk);
    P::DEFLevel(f.def);
    if (PlayerStats::Instance) PlayerStats::Instance->LoadData();
    pf::InstantiateOptions o;
    o.position = glm::vec3(0.0f, 0.0f, kArenaZ);
    arena = pf::instantiate(scene, "BattleEndGame", o);
    battle = arena->getComponent<EndGameBattle>();
    runner.runFrames(2);
  }

  // The attack button's centre on the screen, found by its name as a player's finger would.
  glm::vec2 attackButton() {
    // The layout is worked out at each call, so the tap follows the button wherever the panel puts
    // it. The centre is the mean of the corners: x from 200 to 300 gives 250.
    std::vector<pf::UiNode> nodes;
    pf::layoutUi(scene, nodes);
    for (const pf::UiNode& n : nodes)
      if (n.object->name == BattlePanel::ATTACK_BUTTON_NAME) return 0.5f * (n.min + n.max);
    // A fatal ASSERT_* can't be used in a function that returns a value, so the failure is
    // recorded and a harmless point is returned.
    ADD_FAILURE() << "no attack button on the screen";
    return kBattleCentre;
  }

  // Taps the attack button every `every` frames until pred holds or maxFrames pass.
  bool tapUntil(const std::function<bool()>& pred, int64_t maxFrames, int every = 12) {
    // One turn is one frame: check, perhaps tap, then run. With every at 12 the taps fall on turns
    // 0, 12, 24 and so on, five a second. It must be at least 2, or a new press would land on the
    // frame of the previous release.
    for (int64_t i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      // Looked up anew each frame, so no pointer is kept while the panel comes and goes. A missing
      // or hidden button only means a turn without a tap.
      pf::GameObject* button = scene.findObject(BattlePanel::ATTACK_BUTTON_NAME);
      const bool shown = button && button->activeInHierarchy();
      if (shown && i % every == 0) {
        const glm::vec2 at = attackButton();
        runner.pressAt(runner.frame() + 1, at);
        runner.releaseAt(runner.frame() + 2, at);
      }
      runner.runFrames(1);
    }
    // The loop tests pred before each frame, so this last check covers what the final frame
    // brought about.
    return pred();
  }
};

TEST_F(EndBattle, AStrongFighterWinsAndTheBossRestsOnItsPlane) {
  // The list is static and outlives a test. Entries left by an earlier one would otherwise be
  // counted among the wins below.
  FIRhelper::listWaitLog.clear();
  enter({.level = 2, .atk = 6, .def = 12}, /*coinLevel=*/3);
  ASSERT_TRUE(tapUntil([&] { return battle->battleState == BattleState::Finish; }, 60 * 20));
  EXPECT_TRUE(battle->isWin);
  EXPECT_GT(battle->fighterHealth(), 0.0f);
  // Coin-income level 3: the throw aims at plane 13, 370 units into the arena.
  EXPECT_EQ(battle->targetPlaneIndex, 13);
  ASSERT_TRUE(runner.runUntil([&] { return battle->isFinish; }, 60 * 40)) << "the boss never rested";
  EXPECT_EQ(battle->restedPlane, 13);
  PlaneScore* rested = battle->listPlane[13].get();
  ASSERT_NE(rested, nullptr);
  // The plane's own position is checked first, so that the boss's distance below is measured
  // against a known z of 376.
  EXPECT_NEAR(rested->transform().position().z, kArenaZ + 370.0f, 1e-3f);
  const glm::vec3 boss = battle->enemy->transform().position();
  EXPECT_LT(std::fabs(boss.z - (kArenaZ + 370.0f)), 10.0f) << "boss lies at z " << boss.z;
  ASSERT_TRUE(runner.runUntil([&] { return game->ui->endGamePanelOpens > 0; }, 60 * 10));
  EXPECT_TRUE(scene.get(game->ui->winPanel)->activeInHierarchy());
  size_t wins = 0;
  // Each match adds 1. The event carries the level played, 2, padded to three digits, and must be
  // logged exactly once.
  for (const QueueLogFir& e : FIRhelper::listWaitLog) wins += e.nameevent == "level_002_win";
  EXPECT_EQ(wins, 1u);
}

TEST_F(EndBattle, ABossThatNeverRestsClosesOnTheNearestPlane) {
  enter({.level = 2, .atk = 6, .def = 12});
  ASSERT_TRUE(tapUntil([&] { return battle->battleState == BattleState::Finish; }, 60 * 20));
  ASSERT_TRUE(battle->isWin);
  // Caught in mid-air above plane 20: it never touches a plane.
  BossController& boss = *battle->enemy.get();
  // A kinematic body is not moved by gravity or contacts. All of the boss's bodies are switched,
  // since one left dynamic could still fall onto a plane.
  for (pf::Rigidbody* rb : boss.rigidbodies) rb->setKinematic(true);
  const float z20 = battle->listPlane[20]->transform().position().z;
  // Placed 4 units past the plane's centre, so the closing plane has to be found by distance and
  // not by an exact match.
  boss.transform().setPosition({0.0f, 30.0f, z20 + 4.0f});
  pf::log::LogCapture logs;
  const int64_t start = runner.frame();
  ASSERT_TRUE(runner.runUntil([&] { return battle->isFinish; }, 60 * 40));
  // The wait has to last at least 1200 frames, 20 s, and end within the 2400 allowed above.
  EXPECT_GE(runner.frame() - start, 60 * 20) << "the bounded wait comes first";
  EXPECT_EQ(battle->restedPlane, 20);
  EXPECT_TRUE(logs.contains("has not rested"));
  ASSERT_TRUE(runner.runUntil([&] { return game->ui->endGamePanelOpens > 0; }, 60 * 10));
  EXPECT_EQ(game->ui->endGamePanelOpens, 1);
}

TEST_F(EndBattle, ACrowdJumpingOffTheLastPadStillMeetsTheBoss) {
  // The arena is laid without the run because this test has to act before the entry line, while
  // enter() returns only after it.
  layArena({.level = 2, .atk = 1, .def = 1});
  runner.pressAt(runner.frame() + 1, kBattleCentre);
  runner.runFrames(2);
  // Take-off just before the entry line: the crowd crosses it near the top of its arc.
  ASSERT_TRUE(runner.runUntil([&] { return hero().transform().position().z > kArenaZ - 4.0f; }, 300));
  // The jump is started directly on the main character, once it has passed z 2, so the test needs
  // no pad on the track.
  hero().getComponent<AllyJumping>()->StartJumping();
  float highest = 0.0f;
  const bool met = runner.runUntil(
      [&] {
        // The peak is gathered inside the predicate because the run stops as soon as ENDGAME is
        // seen.
        highest = std::max(highest, hero().transform().position().y);
        return game->gameMaster->gameStates == GAME_STATES::ENDGAME;
      },
      300);
  EXPECT_TRUE(met) << "the crowd flew over the entry line";
  // Without this check, a crowd that crossed the line on the ground would pass the test as well.
  EXPECT_GT(highest, 3.0f) << "the crowd was in the air";
}

TEST_F(EndBattle, AWeakFighterLosesAndTheReplayMeetsTheSameBoss) {
  enter({.level = 10, .atk = 1, .def = 1});
  // Read once the boss has been set up and before the fight, to be compared with the stored values
  // after the loss.
  const int damage = P::maxCurrentDamageEnemy();
  const int health = P::maxCurrentHealthEnemy();
  EXPECT_EQ(damage, 125);
  EXPECT_EQ(health, 560);
  ASSERT_TRUE(tapUntil([&] { return battle->battleState == BattleState::Finish; }, 60 * 20));
  EXPECT_FALSE(battle->isWin);
  EXPECT_GT(battle->bossHealth(), 0.0f);
  ASSERT_TRUE(runner.runUntil([&] { return game->ui->endGamePanelOpens > 0; }, 60 * 10));
  // A loss must leave both the level and the stored boss as they were, since the replay reads them
  // again.
  EXPECT_EQ(GameRes::Level(), 10);
  EXPECT_EQ(P::maxCurrentDamageEnemy(), damage);
  EXPECT_EQ(P::maxCurrentHealthEnemy(), health);
  EXPECT_EQ(P::TutorialUpgrade(), 1);
}

TEST_F(EndBattle, AFighterKilledOnItsWayInLosesTheBattleInsteadOfWaitingForEver) {
  enter({.level = 10, .atk = 40, .def = 40});
  pf::GameObject* f = battle->fighter();
  ASSERT_NE(f, nullptr);
  // What a moving obstacle at the end of the track does to it: the death effect removes it.
  scene.destroy(*f, 0.5f);
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Finish; }, 60 * 5));
  EXPECT_FALSE(battle->isWin);
  ASSERT_TRUE(runner.runUntil([&] { return game->ui->endGamePanelOpens > 0; }, 60 * 10));
  EXPECT_EQ(GameRes::Level(), 10);
}

// A moving obstacle standing at the end of the track meets the fighter and a member on their way
// from the entry line to the fighter's place: the crowd has arrived, so neither dies and the
// fight goes on with the crowd it came in with.
TEST_F(EndBattle, TheTracksObstaclesSpareTheCrowdOnItsWayIntoTheArena) {
  character({1.5f, 0.0f, -1.0f}, true);
  enter({.level = 2, .atk = 6, .def = 12});
  pf::GameObject* f = battle->fighter();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(crowd().memberCount(), 2u);
  pf::GameObject* other = crowd().AlliesCrowd()[crowd().AlliesCrowd()[0] == f ? 1 : 0];
  volume(f->transform().position(), Utilities::OBSTACLE_STANDARD_COLLIDER_TAG);
  volume(f->transform().position(), Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER);
  volume(other->transform().position(), Utilities::OBSTACLE_STANDARD_COLLIDER_TAG);
  step();
  EXPECT_FALSE(status(*f).isDeath());
  EXPECT_FALSE(status(*other).isDeath());
  EXPECT_EQ(heard("Death"), 0);
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Battle; }, 60 * 6));
  EXPECT_EQ(battle->fighter(), f);
  EXPECT_EQ(battle->listAlly.size(), 2u);
}

// The boss's blow is its stored damage, never the fighter's punch: a player who upgrades attack
// must not be hit harder for it.
TEST_F(EndBattle, OneBossHitTakesTheStoredBossDamage) {
  P::maxCurrentDamageEnemy(37);
  P::maxCurrentHealthEnemy(100000);  // the boss stands through the fight
  enter({.level = 3, .atk = 9, .def = 40});
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Battle; }, 60 * 6));
  ASSERT_NE(battle->maxPlayerDamage, 37) << "the fixture needs a punch unlike the boss's blow";
  const float before = battle->fighterHealth();
  ASSERT_GT(before, 37.0f);
  ASSERT_TRUE(runner.runUntil([&] { return battle->fighterHealth() < before; }, 60 * 8)) << "the boss never hit";
  EXPECT_FLOAT_EQ(before - battle->fighterHealth(), 37.0f);
}

TEST_F(EndBattle, TheFirstLevelsBossWaitsForTheFirstTap) {
  enter({.level = 1, .atk = 1, .def = 1});
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Battle; }, 60 * 6));
  runner.runFrames(60 * 2);  // 2 s into the fight, no tap yet
  // Zero means that no attack has begun; the boss's attacks are numbered from 1.
  EXPECT_EQ(battle->enemyCombo, 0);
  const glm::vec2 at = attackButton();
  runner.pressAt(runner.frame() + 1, at);
  runner.releaseAt(runner.frame() + 2, at);
  // The press and release take the first two of these frames, which leaves two for the boss to
  // react.
  runner.runFrames(4);
  EXPECT_EQ(battle->enemyCombo, 1) << "the first tap wakes the boss";
}

TEST_F(EndBattle, OneTapGivesOneSecondOfPunchesHalfASecondApart) {
  enter({.level = 3, .atk = 1, .def = 12});
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Battle; }, 60 * 6));
  battle->enemy->currentHP = 1e6f;  // the boss stands whatever lands
  const glm::vec2 at = attackButton();
  const int64_t tap = runner.frame() + 1;
  runner.pressAt(tap, at);
  runner.releaseAt(tap + 1, at);  // the click
  runner.pressAt(tap + 13, at);   // a tap in the middle of the first punch: ignored
  runner.releaseAt(tap + 14, at);
  // Holds the frame at which each punch began. A start is a change of attackCombo to a value other
  // than 0. Since last also follows the drops to 0, the same number coming back after a pause
  // counts as a new punch.
  std::vector<int64_t> starts;
  int last = 0;
  for (int i = 0; i < 150; ++i) {
    runner.runFrames(1);
    if (battle->attackCombo != last && battle->attackCombo != 0) starts.push_back(runner.frame());
    last = battle->attackCombo;
  }
  ASSERT_GE(starts.size(), 2u);
  // Punches half a second apart in a one-second window can start at frames 0, 30 and 60 at most,
  // so three is the ceiling.
  EXPECT_LE(starts.size(), 3u);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 30) << "punch " << i;
  // The window is 60 frames, with one more allowed for rounding. Had the second tap been accepted,
  // later punches could start beyond it.
  EXPECT_LE(starts.back() - starts.front(), 61) << "no punch starts after the window closed";
  EXPECT_EQ(battle->attackCombo, 0);
}

TEST_F(EndBattle, TheBossCyclesFourAttacksAndStopsWithTheFight) {
  // Nobody taps in this test, so the fighter only takes hits. The high defence level is there to
  // keep it standing through six attacks, which the loop below depends on to end.
  enter({.level = 3, .atk = 1, .def = 40});
  ASSERT_TRUE(runner.runUntil([&] { return battle->enemyCombo != 0; }, 60 * 8));
  std::vector<int> seen{battle->enemyCombo};
  while (seen.size() < 6) {
    runner.runFrames(1);
    // Only changes are recorded, so a combo lasting many frames counts once. A return to 0 between
    // attacks would be recorded too and would break the expected sequence.
    if (battle->enemyCombo != seen.back()) seen.push_back(battle->enemyCombo);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 1, 2})) << "the fifth attack is the first again";
  battle->battleState = BattleState::Finish;
  runner.runFrames(42);  // 0.7 s: the loop's current wait ends and it stops
  const int settled = battle->enemyCombo;
  // Two more seconds, longer than the wait between attacks, so a loop still running would show a
  // new number.
  runner.runFrames(120);
  EXPECT_EQ(battle->enemyCombo, settled);
}

TEST_F(EndBattle, ABossWithinOnePunchTakesALastHit) {
  enter({.level = 3, .atk = 1, .def = 12});
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Battle; }, 60 * 6));
  // The boundary case: the health left equals the strongest punch, so a single one can finish the
  // boss.
  battle->enemy->currentHP = static_cast<float>(battle->maxPlayerDamage);
  battle->PlayerAttack();
  runner.runFrames(1);
  pf::Animator* anim = battle->fighter()->getComponentInChildren<pf::Animator>(true);
  ASSERT_NE(anim, nullptr);
  // Just after the attack begins the animator may still be blending, and the punch is then the
  // state it is heading for, not the current one.
  const std::string state = anim->isInTransition() ? anim->nextState() : anim->currentState();
  // rfind with position 0 matches only at the start, so any state whose name begins with LastHit
  // is accepted.
  EXPECT_EQ(state.rfind("LastHit", 0), 0u) << state;
}

TEST_F(EndBattle, SlowMotionIsGivenBackWhenTheArenaGoesMidway) {
  enter({.level = 2, .atk = 1, .def = 12});
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Battle; }, 60 * 6));
  battle->DoSlowMotion();
  runner.runFrames(2);
  ASSERT_TRUE(battle->slowMotionActive());
  EXPECT_FLOAT_EQ(scene.time().timeScale, EndGameBattle::SLOW_TIME_SCALE);
  // The physics step shrinks by the same factor as time, so the number of steps per frame stays
  // the same in slow motion.
  EXPECT_FLOAT_EQ(scene.time().fixedDeltaTime, 0.02f * EndGameBattle::SLOW_TIME_SCALE);
  // Time scale and physics step belong to the scene and outlast the arena. If its removal did not
  // restore them, the next level would run slowly.
  scene.destroy(*arena);  // the level is rebuilt in the middle of the slow motion
  runner.runFrames(1);
  EXPECT_FLOAT_EQ(scene.time().timeScale, 1.0f);
  EXPECT_FLOAT_EQ(scene.time().fixedDeltaTime, 0.02f);
}

TEST_F(EndBattle, SlowMotionEndsAfterOneRealSecond) {
  enter({.level = 2, .atk = 1, .def = 12});
  ASSERT_TRUE(runner.runUntil([&] { return battle->battleState == BattleState::Battle; }, 60 * 6));
  battle->DoSlowMotion();
  // Half a second in, the slow motion still holds. The 40 frames after it make 70, about 1.17 s of
  // real time. Measured in slowed time, the second would not be over by then.
  runner.runFrames(30);
  EXPECT_FLOAT_EQ(scene.time().timeScale, EndGameBattle::SLOW_TIME_SCALE);
  runner.runFrames(40);
  EXPECT_FLOAT_EQ(scene.time().timeScale, 1.0f);
  EXPECT_FLOAT_EQ(scene.time().fixedDeltaTime, 0.02f);
}

TEST_F(EndBattle, TheResultOpensOnceWhateverTheAdReports) {
  // Added before the arena is entered, so the facade is in place by the time the battle asks for
  // its ad.
  HeldAds& ads = scene.createObject("Ads").addComponent<HeldAds>();
  enter({.level = 10, .atk = 1, .def = 1});
  ASSERT_TRUE(tapUntil([&] { return ads.shows > 0; }, 60 * 30));
  EXPECT_EQ(ads.where, "EndBattle");
  EXPECT_EQ(ads.level, 10);  // a loss reports the level played
  EXPECT_EQ(game->ui->endGamePanelOpens, 0) << "the panel waits for the ad";
  // An ad that has merely appeared is no reason to go on; the panel has to wait for an answer that
  // ends it.
  ads.pending(AD_SHOW);
  EXPECT_EQ(game->ui->endGamePanelOpens, 0);
  ads.pending(AD_SHOW_MISS_CB);  // the watchdog's missed callback, then the real close
  // Both answers would open the panel on their own, so the count of 1 below shows that the second
  // is ignored.
  ads.pending(AD_CLOSE);
  runner.runFrames(2);
  EXPECT_EQ(game->ui->endGamePanelOpens, 1);
  EXPECT_TRUE(scene.get(game->ui->winPanel)->activeInHierarchy()) << "a lost battle has the same result panel";
}

TEST_F(EndBattle, ADamagedStoredBossIsSetUpAnew) {
  P::maxCurrentDamageEnemy(75);
  P::maxCurrentHealthEnemy(0);  // a damage with no health
  // Capturing starts before enter(), because the message is logged while the boss is being set up.
  pf::log::LogCapture logs;
  enter({.level = 5, .atk = 1, .def = 1});
  // 75 is the stored damage as well as the expected one, so it is the health, 0 before and 350
  // now, that shows the repair.
  EXPECT_EQ(P::maxCurrentDamageEnemy(), 75);
  EXPECT_EQ(P::maxCurrentHealthEnemy(), 350);
  EXPECT_FLOAT_EQ(battle->bossHealth(), 350.0f);
  EXPECT_TRUE(logs.contains("damaged"));
}

TEST_F(EndBattle, TheCrowdFusesIntoTheFighter) {
  for (float x : {-2.0f, -1.0f, 0.3f, 1.0f, 2.0f}) character({x, 0.0f, -1.0f}, true);
  // Five joined characters and the main character.
  ASSERT_EQ(crowd().memberCount(), 6u);
  enter({.level = 2, .atk = 1, .def = 12});
  runner.runFrames(60 * 3 + 10);
  pf::GameObject* fighter = battle->fighter();
  ASSERT_NE(fighter, nullptr);
  const glm::vec3 anchor = arena->find("PlayerAnchor")->transform().position();
  EXPECT_LT(glm::length(fighter->transform().position() - anchor), 0.05f);
  int hidden = 0;
  // Fused members stay in the crowd's list with only their models switched off, so they can still
  // be counted here: 6 less the fighter is 5.
  for (pf::GameObject* m : crowd().AlliesCrowd())
    if (m != fighter && !m->find("Model/Hips")->activeInHierarchy()) ++hidden;
  EXPECT_EQ(hidden, 5) << "every other member vanished into the fighter";
  EXPECT_GT(fighter->transform().localScale.x, 1.0f);
}

// A boss stand-in with two colliders (say, its body and its head) on one kinematic body.
struct PlaneRest : crowdtest::CrowdScene {
  PlaneScore* plane = nullptr;
  pf::GameObject* boss = nullptr;
  pf::GameObject* parts[2] = {nullptr, nullptr};
  EndGameBattle* battle = nullptr;

  // Both parts start 50 units from the plane, so each test begins with nothing resting on it and
  // brings them over with put().
  PlaneRest() {
    pf::GameObject& arenaObj = scene.createObject("Arena");
    arenaObj.setActive(false);  // no row of its own: the test lays one plane
    battle = &arenaObj.addComponent<EndGameBattle>();
    pf::InstantiateOptions o;
    o.position = glm::vec3(0.0f, 0.0f, 200.0f);
    plane = pf::instantiate(scene, "ScorePlane", o)->getComponent<PlaneScore>();
    plane->Init(*battle, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    boss = &scene.createObject("Boss");
    boss->transform().setPosition({0.0f, 0.5f, 150.0f});  // well away from the plane
    boss->addComponent<BossController>();
    auto& rb = boss->addComponent<pf::Rigidbody>();
    rb.setKinematic(true);
    for (int i = 0; i < 2; ++i) {
      parts[i] = &scene.createObject(i ? "Head" : "Body", boss);
      // The centres are 1 unit apart and the radii 0.4, so the two spheres never touch each other.
      parts[i]->transform().localPosition = {0.0f, static_cast<float>(i), 0.0f};
      parts[i]->addComponent<pf::SphereCollider>().radius = 0.4f;
    }
    runner.runFrames(2);
  }
  void put(int part, bool onPlane) {
    // Sets a world position on the part alone. The other part and the body stay where they are, so
    // one collider can leave while the other remains.
    parts[part]->transform().setPosition({0.0f, 0.5f + static_cast<float>(part), onPlane ? 200.0f : 150.0f});
  }
};

TEST_F(PlaneRest, SeveralCollidersCountOneStepAtATime) {
  put(0, true);
  put(1, true);
  runner.runFrames(30);  // half a second: 25 physics steps of 0.02 s
  // Counting per collider would give about 1.0. The tolerance leaves room for one physics step of
  // 0.02 s either way.
  EXPECT_NEAR(plane->time, 0.5f, 0.03f) << "two colliders must not count the step twice";
  put(1, false);  // the head lifts off, the body still lies there
  runner.runFrames(6);
  // Another 0.1 s brings the time to about 0.6. Had the head's leaving reset it, no more than
  // about 0.1 would show.
  EXPECT_GT(plane->time, 0.55f);
  put(0, false);  // the last one leaves
  runner.runFrames(3);
  EXPECT_FLOAT_EQ(plane->time, 0.0f);
  EXPECT_FALSE(battle->isFinish);
}

TEST_F(PlaneRest, SevenSecondsOnOnePlaneCloseTheBattleOnce) {
  put(0, true);
  put(1, true);
  // 390 frames are 6.5 s and the 60 that follow make 7.5 s, so the two checks bracket the
  // seven-second limit.
  runner.runFrames(60 * 7 - 30);
  EXPECT_FALSE(battle->isFinish);
  runner.runFrames(60);
  EXPECT_TRUE(battle->isFinish);
  EXPECT_TRUE(battle->endGameStarted());
  EXPECT_EQ(plane->meshRenderer->color(), PlaneScore::WIN_COLOUR);
}

TEST_F(PlaneRest, ARebuiltArenaTakesItsRowFromThePool) {
  PoolStuff& pool = *PoolStuff::Instance;
  pf::GameObject* old = pf::instantiate(scene, "BattleEndGame");
  runner.runFrames(1);
  ASSERT_EQ(pool.planeUse.size(), 200u);
  // The next level's track is laid in the same frame the old one is destroyed.
  scene.destroy(*old);
  pf::GameObject* next = pf::instantiate(scene, "BattleEndGame");
  runner.runFrames(1);
  EndGameBattle& b = *next->getComponent<EndGameBattle>();
  EXPECT_EQ(b.listPlane.size(), 200u);
  // The old row must have been handed back: with both rows still out, 400 planes would be in use.
  EXPECT_EQ(pool.planeUse.size(), 200u);
  // Planes in use and free ones must still add up to the premade stock; any extra plane would
  // raise the sum.
  EXPECT_EQ(pool.planeUse.size() + pool.planeFree.size(), size_t{PoolStuff::PREMADE}) << "no plane made anew";
  for (auto& p : b.listPlane) {
    ASSERT_NE(p.get(), nullptr);
    EXPECT_TRUE(p->gameObject().activeInHierarchy());
    // A reused plane has to report to the new battle; a link left from the old arena would lead to
    // a destroyed one.
    EXPECT_EQ(p->batlleEndGame.get(), &b);
  }
}

TEST(BossCostumesScene, AnIndexPastTheLastCostumeWrapsToOne) {
  pf::MemoryStore store;
  // Set before the index is written below, and cleared at the end because the store is local to
  // this test.
  pf::setStore(&store);
  pf::HeadlessRunner runner;
  pf::Scene& scene = runner.scene();
  pf::GameObject& bossObj = scene.createObject("Boss");
  pf::GameObject& anchor = scene.createObject("HeadAnchor", &bossObj);
  for (int i = 0; i < 6; ++i) scene.createObject("Costume" + std::to_string(i), &anchor);
  bossObj.addComponent<BossCostumes>().headAnchor = anchor.ref();
  // Six children have the indexes 0 to 5, so 6 is the first one out of range.
  P::currentBossHeadSkin(6);
  runner.runFrames(1);
  // The corrected index is also stored. It wraps to 1 and not to 0, so child 0 is passed over.
  EXPECT_EQ(P::currentBossHeadSkin(), 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(anchor.child(static_cast<size_t>(i))->activeSelf(), i == 1) << i;
  pf::setStore(nullptr);
}

TEST_F(EndBattle, TheShippedBossIsBiggerThanAnyFighterAndHasSixCostumes) {
  pf::GameObject& a = *pf::instantiate(scene, "BattleEndGame");
  pf::GameObject* bossObj = a.find("Boss");
  ASSERT_NE(bossObj, nullptr);
  // The bound comes to 4.8 / 1.6 = 3, so the boss's vertical scale has to be above 3.
  EXPECT_GT(bossObj->transform().localScale.y, 4.0f * 1.2f / 1.6f) << "the largest fighter is 4 times 1.2 tall";
  pf::GameObject* anchor = bossObj->find("Model/Hips/Body/Head/HeadAnchor");
  ASSERT_NE(anchor, nullptr);
  EXPECT_GE(anchor->childCount(), 7u) << "child 0 and at least six costumes";
  EXPECT_FALSE(bossObj->getComponentsInChildren<pf::Rigidbody>(true).empty());
  EXPECT_GE(bossObj->getComponentsInChildren<pf::Collider>(true).size(), 3u);
}

}  // namespace

namespace {

// Where a world point lands in the fight camera's picture (-1..1 across and up), or nothing
// when it is behind the camera.
std::optional<glm::vec2> inFightPicture(pf::Scene& s, const pf::VirtualCamera& cam, glm::vec3 p) {
  const pf::GameObject* focus = s.get(cam.lookAt);
  if (!focus) return std::nullopt;
  const glm::mat4 view = glm::lookAt(cam.transform().position(), focus->transform().position(), glm::vec3(0, 1, 0));
  const float aspect = static_cast<float>(s.screen().width) / static_cast<float>(s.screen().height);
  const glm::vec4 c = glm::perspective(glm::radians(cam.fieldOfView), aspect, 0.1f, 1000.0f) * view * glm::vec4(p, 1);
  if (c.w <= 0.0f) return std::nullopt;
  return glm::vec2(c.x / c.w, c.y / c.w);
}

TEST_F(EndBattle, TheFightCameraFramesBothFightersAndThePunchButtonWaitsForTheFight) {
  enter({.level = 3, .atk = 1, .def = 12});
  pf::VirtualCamera* cam = battle->battleDollyCamera.get();
  pf::GameObject* button = scene.findObject(BattlePanel::ATTACK_BUTTON_NAME);
  ASSERT_TRUE(cam && button);
  int framed = 0;
  for (int i = 0; i < 60 * 5 && battle->battleState != BattleState::Finish; ++i) {
    runner.runFrames(1);
    // A tap can punch exactly while the button is up.
    EXPECT_EQ(button->activeInHierarchy(), battle->battleState == BattleState::Battle) << "frame " << i;
    if (!cam->enabled()) continue;
    ++framed;
    for (pf::GameObject* who : {battle->fighter(), &battle->enemy->gameObject()}) {
      const auto at = inFightPicture(scene, *cam, who->transform().position());
      ASSERT_TRUE(at) << who->name << " behind the fight camera, frame " << i;
      EXPECT_LE(std::abs(at->x), 1.0f) << who->name << " off the picture's side, frame " << i;
      EXPECT_LE(std::abs(at->y), 1.0f) << who->name << " off the picture, frame " << i;
    }
  }
  EXPECT_GT(framed, 60) << "the fight camera was never on";
}

}  // namespace
