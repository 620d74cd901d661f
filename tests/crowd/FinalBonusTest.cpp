// The final bonus: the crowd lines up and merges into its lead, the chest bursts and pays 300
// gold in 60 frames, the bonus is closed and the win panel opens once; a whole bonus level
// leads back to a normal one.
#include "CrowdSceneSupport.h"

#include "ads/AdsHelper.h"
#include "crowd/AllyGrowUp.h"
#include "crowd/AllyJumping.h"
#include "crowd/BaseEnemyObj.h"
#include "crowd/ChestBonusController.h"
#include "crowd/FinalBonusCtr.h"
#include "crowd/Haptics.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "game/level/LevelController.h"
#include "platform/physics/Rigidbody.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "services/FIRhelper.h"

#include <algorithm>

namespace {

// What the result panel pays when the bonus stage ends: the won bonus stage's amount of the
// level as stored then, with the coin-income value.
int resultPanelPay() {
  const int v = PlayerStats::Instance ? PlayerStats::Instance->playerCoinHavest.value : 0;
  const UIController::Reward r = UIController::endGameReward(true, true, GameRes::Level(), v);
  return r.bonus + r.havest;
}

using crowdtest::CrowdScene;

// An interstitial that is "shown" on request; the test reports its states.
class ScriptedFull : public AdsHelper {
public:
  std::vector<std::string> placements;
  std::vector<int> levels;
  AdCallBack pending;
  bool showFull(bool, int level, const std::string& where, bool, AdCallBack cb) override {
    placements.push_back(where);
    levels.push_back(level);
    pending = std::move(cb);
    return true;
  }
};

struct BonusArea : CrowdScene {
  pf::GameObject* area = nullptr;
  FinalBonusCtr* bonus = nullptr;

  BonusArea() {
    GameRes::Level(7);
    PlayerPrefsUtil::memIdxbonusMap(1);  // a bonus level is being played
    pf::InstantiateOptions o;
    o.position = {0, 0, 4};
    area = pf::instantiate(scene, "FinalBonus/FinalBonusArea", o);
    bonus = area->getComponent<FinalBonusCtr>();
  }
  ~BonusArea() override { FinalBonusCtr::hooks = {}; }

  void run() {
    game->gameMaster->ClickToStartGame();
    runner.pressAt(runner.frame() + 1, {270, 480});
  }
  int frames(const std::function<bool()>& until, int max) {
    const int64_t from = runner.frame();
    runner.runUntil(until, max);
    return static_cast<int>(runner.frame() - from);
  }
  int visibleMembers() {
    int n = 0;
    for (pf::GameObject* m : crowd().AlliesCrowd()) n += m->activeInHierarchy() ? 1 : 0;
    return n;
  }
};

TEST_F(BonusArea, ACrowdLinesUpMergesIntoItsLeadAndTheChestPaysThreeHundredInSixtySteps) {
  for (int i = 0; i < 5; ++i) character({-2.0f + i, 0, -1.0f - (i % 2)}, true);
  ASSERT_EQ(crowd().memberCount(), 6u);
  ASSERT_NE(bonus, nullptr);
  run();
  ASSERT_TRUE(runner.runUntil([&] { return bonus->deployed; }, 600));
  EXPECT_EQ(game->gameMaster->gameStates, GAME_STATES::ENDGAME);
  EXPECT_EQ(game->gameMaster->endgameStates, ENDGAME_STATES::DEPLOYMENT_STARTED);
  EXPECT_EQ(bonus->alliesCrowd.size(), 6u);
  pf::GameObject* lead = scene.get(bonus->player);
  ASSERT_NE(lead, nullptr);
  const float leadScale = lead->transform().localScale.x;
  const int vibrations = haptics::requested(VibrateKind::Vib_Max);

  // The line-up ends on the anchor's forward coordinate.
  runner.runFrames(static_cast<int>(FinalBonusCtr::LINE_UP_SEC * 60) - 2);
  const float stopZ = area->find("DeployingAnchor")->transform().position().z;
  for (pf::GameObject* m : crowd().AlliesCrowd()) EXPECT_NEAR(m->transform().position().z, stopZ, 0.3f);

  // Everyone else jumps into the lead, which grows one step per member.
  ASSERT_TRUE(runner.runUntil([&] { return visibleMembers() == 1; }, 120));
  EXPECT_TRUE(lead->activeInHierarchy());
  EXPECT_NEAR(lead->transform().localScale.x, leadScale + 5 * AllyGrowUp::kGrowStep, 1e-4f);

  // The punch's clip bursts the chest: the gold, the bonus end and the panel's payout are
  // stored at once; the coin text counts the 300 in, 5 a frame.
  std::vector<int> shown;
  ASSERT_NE(PlayerStats::Instance, nullptr);
  PlayerStats::Instance->links.coinDisplay = [&](int gold) { shown.push_back(gold); };
  ASSERT_TRUE(runner.runUntil([&] { return bonus->chestDestroyed; }, 240));
  EXPECT_EQ(GameRes::Gold(), 300);
  EXPECT_TRUE(bonus->bonusFinished);
  EXPECT_EQ(PlayerPrefsUtil::pendingEndReward(), resultPanelPay());
  const int atBurst = shown.empty() ? 0 : shown.back();
  EXPECT_LE(atBurst, 5);  // at most the first step is on the coin text
  EXPECT_FALSE(area->find("Chest")->activeSelf());
  EXPECT_TRUE(area->find("ChestBurst/Coins/Coin0")->activeSelf());
  EXPECT_EQ(game->gameMaster->gameStates, GAME_STATES::MENU);
  std::vector<int> perFrame;
  int last = atBurst;
  while (bonus->moneySteps < 60 && perFrame.size() < 100) {
    runner.runFrames(1);
    const int now = shown.empty() ? 0 : shown.back();
    perFrame.push_back(now - last);
    last = now;
  }
  runner.runFrames(10);
  EXPECT_EQ(heard("Explosion1"), 1);
  EXPECT_EQ(heard("CoinDrop"), 1);
  EXPECT_EQ(haptics::requested(VibrateKind::Vib_Max) - vibrations, 1);
  EXPECT_EQ(GameRes::Gold(), 300);
  EXPECT_EQ(bonus->moneySteps, 60);
  // 60 frames of 5, none skipped or doubled.
  EXPECT_EQ(atBurst / 5 + std::count(perFrame.begin(), perFrame.end(), 5), 60);
  EXPECT_EQ(std::count_if(perFrame.begin(), perFrame.end(), [](int d) { return d != 0 && d != 5; }), 0);

  // Two seconds after the dance begins the bonus is closed, three more and the panel opens.
  ASSERT_TRUE(runner.runUntil([&] { return bonus->panelOpened; }, 60 * 8));
  EXPECT_TRUE(bonus->bonusFinished);
  EXPECT_EQ(GameRes::Level(), 7);  // the level was already counted when the bonus was granted
  EXPECT_EQ(heard("WinningBonus"), 1);
  EXPECT_EQ(GameRes::Gold(), 300 + resultPanelPay());
  EXPECT_EQ(PlayerPrefsUtil::pendingEndReward(), 0);
}

TEST_F(BonusArea, ACrowdOfOneRunsStraightToTheChest) {
  ASSERT_EQ(crowd().memberCount(), 1u);
  run();
  ASSERT_TRUE(runner.runUntil([&] { return bonus->deployed; }, 600));
  const float scale = hero().transform().localScale.x;
  // Line-up, run and punch: well within the burst fallback, so the clip's event burst it.
  const int toBurst = frames([&] { return bonus->chestDestroyed; }, 600);
  EXPECT_LT(toBurst, (FinalBonusCtr::LINE_UP_SEC + FinalBonusCtr::RUN_TO_CHEST_SEC + 1.0f) * 60);
  EXPECT_EQ(hero().transform().localScale.x, scale);
  EXPECT_TRUE(hero().activeInHierarchy());
  ASSERT_TRUE(runner.runUntil([&] { return bonus->panelOpened; }, 60 * 8));
  EXPECT_EQ(GameRes::Gold(), 300 + resultPanelPay());
}

// An obstacle reaching into the bonus area takes nobody once the crowd is there: the lead still
// smashes the chest, with every member merged in.
TEST_F(BonusArea, TheTracksObstaclesSpareTheCrowdAtTheChest) {
  for (int i = 0; i < 3; ++i) character({-1.0f + i, 0, -1.0f}, true);
  run();
  ASSERT_TRUE(runner.runUntil([&] { return bonus->deployed; }, 600));
  pf::GameObject* lead = scene.get(bonus->player);
  ASSERT_NE(lead, nullptr);
  const float scale = lead->transform().localScale.x;
  for (pf::GameObject* m : crowd().AlliesCrowd())
    volume(m->transform().position(), Utilities::OBSTACLE_STANDARD_COLLIDER_TAG);
  volume(lead->transform().position(), Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER);
  step();
  EXPECT_EQ(crowd().memberCount(), 4u);
  EXPECT_FALSE(status(*lead).isDeath());
  EXPECT_EQ(heard("Death"), 0);
  ASSERT_TRUE(runner.runUntil([&] { return bonus->chestDestroyed; }, 600));
  EXPECT_NEAR(lead->transform().localScale.x, scale + 3 * AllyGrowUp::kGrowStep, 1e-4f);
}

TEST_F(BonusArea, TheTriggerFiresOnceHoweverManyMembersEnter) {
  for (int i = 0; i < 8; ++i) character({-3.5f + i, 0, 0.0f}, true);  // one rank: all enter together
  run();
  ASSERT_TRUE(runner.runUntil([&] { return bonus->deployed; }, 600));
  EXPECT_FALSE(area->find("BonusTrigger")->getComponent<pf::BoxCollider>()->enabled());
  ASSERT_TRUE(runner.runUntil([&] { return bonus->panelOpened; }, 60 * 12));
  // One stage: one burst, one payout.
  EXPECT_EQ(heard("Explosion1"), 1);
  EXPECT_EQ(GameRes::Gold(), 300 + resultPanelPay());
}

TEST_F(BonusArea, ACrowdJumpingOffTheLastPadStillReachesTheChest) {
  run();
  // Take-off just before the entry line: the crowd crosses it near the top of its arc.
  ASSERT_TRUE(runner.runUntil([&] { return hero().transform().position().z > 4.0f - 3.0f; }, 300));
  hero().getComponent<AllyJumping>()->StartJumping();
  float highest = 0.0f;
  const bool met = runner.runUntil(
      [&] {
        highest = std::max(highest, hero().transform().position().y);
        return bonus->deployed;
      },
      300);
  EXPECT_TRUE(met) << "the crowd flew over the entry line";
  EXPECT_GT(highest, 3.0f) << "the crowd was in the air";
}

TEST_F(BonusArea, TheWinPanelOpensOnceAfterTheInterstitialWhateverItReports) {
  auto& ads = scene.createObject("Ads").addComponent<ScriptedFull>();
  int logged = -1;
  FinalBonusCtr::hooks.logLevel = [&](int level) { logged = level; };
  const int opensBefore = game->ui->endGamePanelOpens;
  run();
  ASSERT_TRUE(runner.runUntil([&] { return !ads.placements.empty(); }, 60 * 20));
  EXPECT_EQ(ads.placements, std::vector<std::string>{"EndBonus"});
  EXPECT_EQ(ads.levels, std::vector<int>{6});
  EXPECT_EQ(logged, 6);
  EXPECT_FALSE(bonus->panelOpened);
  ads.pending(AD_SHOW);  // still showing
  EXPECT_FALSE(bonus->panelOpened);
  ads.pending(AD_CLOSE);
  ads.pending(AD_SHOW_MISS_CB);  // the facade's watchdog after the close
  EXPECT_TRUE(bonus->panelOpened);
  EXPECT_EQ(game->ui->endGamePanelOpens - opensBefore, 1);
}

TEST_F(BonusArea, ABurstThrowsTheCoinsUpAndOut) {
  run();
  ASSERT_TRUE(runner.runUntil([&] { return bonus->chestDestroyed; }, 60 * 10));
  runner.runFrames(3);
  auto* coin = area->find("ChestBurst/Coins/Coin0")->getComponent<pf::Rigidbody>();
  ASSERT_NE(coin, nullptr);
  EXPECT_GT(coin->velocity().y, 1.0f);
  // They land on the area's floor rather than falling for ever.
  runner.runFrames(60 * 3);
  EXPECT_GT(area->find("ChestBurst/Coins/Coin0")->transform().position().y, -0.5f);
}

// The window closed while the chest's gold is being counted in: the outcome was stored whole
// at the burst, and the scene's teardown neither adds to it nor touches the store.
TEST(BonusLevel, TheBurstStoresTheWholeOutcomeAndATeardownDuringTheCountChangesNothing) {
  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  pf::setStore(&store);
  pf::setAudioBackend(&audio);
  GameRes::Level(4);
  PlayerPrefsUtil::memIdxbonusMap(-1);
  std::vector<std::pair<std::string, pf::Value>> atBurst;
  int roadGold = 0, owed = 0;
  {
    pf::HeadlessRunner runner({.seed = 3});
    auto game = buildGameScene(runner.scene());
    runner.runFrames(2);
    ASSERT_NE(FinalBonusCtr::Instance, nullptr);
    FinalBonusCtr& bonus = *FinalBonusCtr::Instance;
    game->gameMaster->ClickToStartGame();
    runner.pressAt(runner.frame() + 1, {270, 480});
    ASSERT_TRUE(runner.runUntil([&] { return bonus.deployed; }, 60 * 60));
    roadGold = GameRes::Gold();
    ASSERT_TRUE(runner.runUntil([&] { return bonus.chestDestroyed; }, 60 * 20));
    runner.runFrames(1);
    owed = resultPanelPay();
    atBurst = store.snapshot();
    runner.runFrames(20);  // partway through the count
    ASSERT_LT(bonus.moneySteps, 60);
    game.reset();
  }
  EXPECT_EQ(GameRes::Gold() - roadGold, 300);
  EXPECT_EQ(PlayerPrefsUtil::memIdxbonusMap(), -2);
  EXPECT_GT(owed, 0);
  EXPECT_EQ(PlayerPrefsUtil::pendingEndReward(), owed);
  EXPECT_EQ(store.snapshot(), atBurst);
  FinalBonusCtr::hooks = {};
  pf::setAudioBackend(nullptr);
  pf::setStore(nullptr);
}

// A whole bonus level from the menu: the track, the chest, the payout, and the next level a
// normal one.
TEST(BonusLevel, PaysExactlyThreeHundredAndLeadsBackToANormalLevel) {
  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  pf::setStore(&store);
  pf::setAudioBackend(&audio);
  GameRes::Level(4);  // level 3 won: the bonus is due
  PlayerPrefsUtil::memIdxbonusMap(-1);
  {
    pf::HeadlessRunner runner({.seed = 3});
    auto game = buildGameScene(runner.scene());
    runner.runFrames(2);
    ASSERT_NE(game->level, nullptr);
    EXPECT_EQ(game->level->lastKind, LevelKind::Bonus);
    ASSERT_NE(FinalBonusCtr::Instance, nullptr);
    FinalBonusCtr& bonus = *FinalBonusCtr::Instance;

    game->gameMaster->ClickToStartGame();
    runner.pressAt(runner.frame() + 1, {270, 480});
    ASSERT_TRUE(runner.runUntil([&] { return bonus.deployed; }, 60 * 60));
    const int roadGold = GameRes::Gold();  // coins picked up on the way
    EXPECT_GT(roadGold, 0);
    ASSERT_TRUE(runner.runUntil([&] { return bonus.panelOpened; }, 60 * 20));
    EXPECT_EQ(GameRes::Gold() - roadGold, 300 + resultPanelPay());
    EXPECT_EQ(bonus.moneySteps, 60);
    EXPECT_EQ(PlayerPrefsUtil::memIdxbonusMap(), -2);
    EXPECT_EQ(GameRes::Level(), 4);
    const auto& events = FIRhelper::listWaitLog;
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [](const auto& e) { return e.nameevent == "level_003_bonus_win"; }));

    // Leaving the result: the level is reloaded, a normal level with its battle arena.
    runner.releaseAt(runner.frame() + 1, {270, 480});
    runner.runFrames(2);
    game->ui->ReloadMap();
    game->ui->OpenMenuUI();
    runner.runFrames(2);
    EXPECT_NE(game->level->lastKind, LevelKind::Bonus);
    EXPECT_EQ(FinalBonusCtr::Instance, nullptr);
    EXPECT_NE(runner.scene().findObject("BattleEndGame"), nullptr);
    game.reset();
  }
  FinalBonusCtr::hooks = {};
  pf::setAudioBackend(nullptr);
  pf::setStore(nullptr);
}

}  // namespace
