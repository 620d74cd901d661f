// The screens between runs on the built game scene: which panels are up after each step, what
// they pay (the worked examples of the design), that a tap is one action and that no panel pays
// twice or leaves the player without a way on. Taps go through the pointer where the buttons
// are drawn.
#include "GameSceneFixture.h"

#include "game/ChestPanel.h"
#include "game/RewardPanels.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progression/LanguageKeys.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// An ad facade with a rewarded ad always ready; the test says when it pays.
class RewardingAds : public ScriptedAds {
public:
  std::vector<std::string> giftShows;
  AdCallBack pendingGift;
  int showGift(const std::string& where, AdCallBack cb) override {
    giftShows.push_back(where);
    pendingGift = std::move(cb);
    return 0;
  }
  void pay() {
    if (pendingGift) pendingGift(AD_REWARD_OK);
  }
  // The ad played but was not watched to the end.
  void fail() {
    if (!pendingGift) return;
    pendingGift(AD_SHOW);
    pendingGift(AD_REWARD_FAIL);
    pendingGift(AD_CLOSE);
  }
};

// Nothing is built in SetUp: each test calls open() itself, so it can install hooks first or build
// a fresh scene per table row. The helpers below need an open scene, since they go through g.
class PanelFlow : public ::testing::Test {
protected:
  void open(int level, bool rewardingAds = false) {
    // With rewardingAds the fixture is told to use no ads of its own, and the scripted facade is
    // added to the finished scene instead. The ads pointer belongs to that scene and is no longer
    // valid after g.reset().
    g = std::make_unique<GameScene>(GameSceneDef{.ads = rewardingAds ? AdsKind::None : AdsKind::Real,
                                                 .level = level, .buildLevel = false});
    if (rewardingAds) ads = &g->runner.scene().createObject("Ads").addComponent<RewardingAds>();
    g->runner.runFrames(2);
  }
  void TearDown() override {
    // The hooks are static and outlive the scene. Tests put lambdas in them that capture their own
    // locals by reference, so they must be cleared before the next test runs.
    g.reset();
    UIController::hooks = {};
  }
  pf::Scene& scene() { return g->runner.scene(); }
  bool up(pf::ObjectRef r) { return g->shown(r); }
  // The panels up, by name, among the ones this flow shows.
  std::set<std::string> panels() {
    // Returned as a whole set so that a comparison also fails when an extra panel is left up, not
    // just when the expected one is missing.
    std::set<std::string> out;
    const std::pair<const char*, pf::ObjectRef> all[] = {
        {"menu", g->ui->menuUI},           {"win", g->ui->winPanel},
        {"lose", g->ui->losePanel},        {"gift", g->ui->bonusGiftPanel},
        {"surprise", g->ui->surpriseGift}, {"chests", g->ui->chestRewardPanel}};
    for (const auto& [name, ref] : all)
      if (up(ref)) out.insert(name);
    return out;
  }
  pf::GameObject* child(pf::ObjectRef panel, const std::string& path) {
    // Null when the panel reference no longer resolves. tap() and text() accept that null, but a
    // direct call on the result does not.
    pf::GameObject* p = g->obj(panel);
    return p ? p->find(path) : nullptr;
  }
  // Press on one frame, release two frames later over the same point.
  void tap(pf::GameObject* o) {
    // ASSERT leaves this helper but not the test that called it, so the lines after a failed tap
    // still run and may fail as well.
    ASSERT_NE(o, nullptr);
    std::vector<pf::UiNode> nodes;
    // The layout is computed anew for each tap because panels move and scale. The tap goes to the
    // middle of the drawn rectangle: corners (400, 800) and (680, 880) give (540, 840).
    pf::layoutUi(scene(), nodes);
    for (const auto& n : nodes)
      if (n.object == o) {
        const glm::vec2 at = 0.5f * (n.min + n.max);
        g->runner.pressAt(g->runner.frame() + 1, at);
        g->runner.releaseAt(g->runner.frame() + 3, at);
        // Four frames cover the press on the first and the release on the third, so the effect of
        // the tap can be checked as soon as this returns.
        g->runner.runFrames(4);
        return;
      }
    ADD_FAILURE() << "not on screen: " << o->name;
  }
  // The panels scale in: their buttons are where they are drawn once that is over.
  void settle() { wait(0.5f); }
  // Counts 60 frames to the second. The two extra frames make up for the fraction the cast cuts
  // off and carry the wait just past the moment asked for: 0.5 s gives 32 frames, 3.5 s gives 212.
  void wait(float sec) { g->runner.runFrames(static_cast<int64_t>(sec * 60.0f) + 2); }
  std::string text(pf::GameObject* o) {
    auto* t = o ? o->getComponent<pf::UIText>() : nullptr;
    // A missing object or text component gives a string no label uses, so the test reports a
    // readable mismatch instead of crashing.
    return t ? t->text : "<none>";
  }

  std::unique_ptr<GameScene> g;
  RewardingAds* ads = nullptr;
};

}  // namespace

// Compared with the won battle's 60 and 200, a bonus stage doubles the second part, a lost battle
// gives 80 percent of both (48 and 160) and a death on the road 30 percent (18 and 60). The panel
// tests below rely on the sums, such as 60 + 200 = 260.
TEST(PanelAmounts, TheWorkedExamplesOfLevelFiveWithIncomeSixty) {
  struct Case {
    const char* what;
    UIController::Reward r;
    int bonus, havest;
  } cases[] = {
      {"battle won", UIController::endGameReward(true, false, 5, 60), 60, 200},
      {"bonus stage won", UIController::endGameReward(true, true, 5, 60), 60, 400},
      {"battle lost", UIController::endGameReward(false, false, 5, 60), 48, 160},
      {"death on the road", UIController::roadDeathReward(5, 60), 18, 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.r.bonus, c.bonus) << c.what;
    EXPECT_EQ(c.r.havest, c.havest) << c.what;
  }
}

TEST_F(PanelFlow, AWonBattlePaysOnceThenTheGiftBarThenTheMenuWithoutAnAd) {
  open(5);
  ASSERT_EQ(PlayerStats::Instance->playerCoinHavest.value, 60);
  EXPECT_EQ(panels(), (std::set<std::string>{"menu"}));
  g->ui->OpenBattleUI();
  g->ui->OpenEndGamePanel(true, false);
  EXPECT_EQ(panels(), (std::set<std::string>{"win"}));
  EXPECT_EQ(GameRes::Gold(), 260) << "paid the moment the panel opens";
  EXPECT_EQ(text(child(g->ui->winPanel, "Panel/WatchAds/Amount")), "+780");
  g->ui->OpenEndGamePanel(true, false);  // a second report of the same end
  EXPECT_EQ(GameRes::Gold(), 260);
  // The skip button waits three seconds; the count-up ends on the total.
  pf::GameObject* skip = child(g->ui->winPanel, "Panel/Skip");
  EXPECT_FALSE(skip->activeInHierarchy());
  // The level's gold shows big, no total yet (a "+0" says nothing) ...
  EXPECT_TRUE(child(g->ui->winPanel, "Panel/Amounts/BonusRow")->activeSelf());
  EXPECT_FALSE(child(g->ui->winPanel, "Panel/Amounts/TotalPlate")->activeSelf());
  EXPECT_EQ(text(child(g->ui->winPanel, "Panel/Amounts/BonusRow/BonusCoin")), "+260");
  wait(3.5f);
  // ... then it has counted into the total and is put away, not left at "+0".
  EXPECT_EQ(text(child(g->ui->winPanel, "Panel/Amounts/TotalPlate/TotalCoin")), "+260");
  EXPECT_TRUE(child(g->ui->winPanel, "Panel/Amounts/TotalPlate")->activeSelf());
  EXPECT_FALSE(child(g->ui->winPanel, "Panel/Amounts/BonusRow")->activeSelf());
  EXPECT_EQ(text(child(skip->ref(), "Label")), langText(LangKeys::nothanks));
  // No ad today: the offer pays nothing and the way on stays.
  tap(child(g->ui->winPanel, "Panel/WatchAds"));
  EXPECT_EQ(GameRes::Gold(), 260);
  tap(skip);
  EXPECT_EQ(panels(), (std::set<std::string>{"gift"}));
  EXPECT_EQ(PlayerPrefsUtil::ProcessGiftBonus(), 25);
  wait(1.5f);
  tap(child(g->ui->bonusGiftPanel, "Panel/Continue"));
  EXPECT_EQ(panels(), (std::set<std::string>{"menu"}));
  EXPECT_TRUE(up(g->ui->panelStart));
  EXPECT_EQ(GameRes::Gold(), 260);
}

TEST_F(PanelFlow, TheAdvertOnTheResultPanelPaysThreeTimesMoreOnceAndShowsFourTimesTheTotal) {
  open(5, true);
  g->ui->OpenEndGamePanel(true, false);
  settle();
  tap(child(g->ui->winPanel, "Panel/WatchAds"));
  ASSERT_EQ(ads->giftShows, (std::vector<std::string>{"X2CoinEndGame"}));
  EXPECT_EQ(g->events("watch_ad_to_get_coin"), 1u);
  ads->pay();
  ads->pay();  // the ad layer reporting twice
  EXPECT_EQ(GameRes::Gold(), 260 + 780);
  wait(0.6f);
  EXPECT_EQ(text(child(g->ui->winPanel, "Panel/Amounts/TotalPlate/TotalCoin")), "+1040");
  EXPECT_TRUE(child(g->ui->winPanel, "Panel/Continue")->activeInHierarchy());
  EXPECT_FALSE(child(g->ui->winPanel, "Panel/Skip")->activeInHierarchy());
  tap(child(g->ui->winPanel, "Panel/Continue"));
  EXPECT_EQ(panels(), (std::set<std::string>{"gift"}));
  EXPECT_EQ(GameRes::Gold(), 1040);
}

TEST_F(PanelFlow, LostBattleAndBonusStageHaveTheirAmountsAndSkipTexts) {
  struct Case {
    bool isWin, isBonus;
    int gold;
    LangText skip;
    LangText title;  // every result has one
  } cases[] = {{false, false, 208, LangKeys::tryAgain, LangKeys::battleLost},
               {false, true, 208, LangKeys::continueText, LangKeys::levelFailed},
               {true, true, 460, LangKeys::nothanks, LangKeys::levelComplete}};
  for (const Case& c : cases) {
    open(5);
    g->ui->OpenEndGamePanel(c.isWin, c.isBonus);
    EXPECT_EQ(GameRes::Gold(), c.gold) << c.skip.key;
    EXPECT_EQ(text(child(g->ui->winPanel, "Panel/Skip/Label")), langText(c.skip));
    EXPECT_TRUE(child(g->ui->winPanel, "Panel/Title")->activeSelf()) << c.skip.key;
    EXPECT_EQ(text(child(g->ui->winPanel, "Panel/Title")), langText(c.title)) << c.skip.key;
    // Confetti for a win only.
    EXPECT_EQ(child(g->ui->winPanel, "Panel/Confetti")->activeSelf(), c.isWin) << c.skip.key;
    g.reset();
  }
}

TEST_F(PanelFlow, ADeathOnTheRoadPaysTheConsolationOnceAndTryAgainLeadsToTheMenu) {
  open(5);
  std::vector<std::string> tracked;
  UIController::hooks.trackEvent = [&](const std::string& e, const std::map<std::string, std::string>& p) {
    tracked.push_back(e + (p.empty() ? "" : ":" + p.at("level") + ":" + p.at("reason")));
  };
  g->gm->OnGameOver();
  wait(1.2f);
  EXPECT_EQ(panels(), (std::set<std::string>{"lose"}));
  EXPECT_EQ(GameRes::Gold(), 23);
  EXPECT_EQ(g->events("level_005_dead"), 1u);
  EXPECT_EQ(tracked, (std::vector<std::string>{"fail_level", "fail_level:5:dead"}));
  g->ui->OnGameOver();
  EXPECT_EQ(GameRes::Gold(), 23) << "one consolation per death";
  // Fade and count-up: once the total is whole, no "+0" is left standing above it.
  for (int frame = 0; frame < 270; ++frame) {
    g->runner.runFrames(1);
    if (text(child(g->ui->losePanel, "Panel/Amounts/TotalPlate/TotalCoins")) == "+23") {
      ASSERT_FALSE(child(g->ui->losePanel, "Panel/Amounts/BonusRow")->activeSelf()) << "frame " << frame;
    }
  }
  EXPECT_EQ(text(child(g->ui->losePanel, "Panel/Amounts/TotalPlate/TotalCoins")), "+23");
  tap(child(g->ui->losePanel, "Panel/TryAgain"));
  EXPECT_EQ(panels(), (std::set<std::string>{"menu"}));
}

TEST_F(PanelFlow, AFullGiftBarOffersTheCycleItemAndTakingItMovesTheCycleTwice) {
  open(5, true);
  // One step short of full: opening the panel adds 25, reaches 100 and stores 0 for the next
  // round, while the panel itself still shows 100%.
  PlayerPrefsUtil::ProcessGiftBonus(75);
  PlayerPrefsUtil::CurrentBonusGift(4);
  g->ui->OpenBonusGift();
  EXPECT_EQ(PlayerPrefsUtil::ProcessGiftBonus(), 0);
  // The index moves as soon as the item is offered, so an item that is declined does not come
  // straight back.
  EXPECT_EQ(PlayerPrefsUtil::CurrentBonusGift(), 5);
  wait(1.5f);
  EXPECT_TRUE(child(g->ui->bonusGiftPanel, "Panel/WatchAds")->activeInHierarchy());
  EXPECT_TRUE(child(g->ui->bonusGiftPanel, "Panel/Skip")->activeInHierarchy());
  EXPECT_FALSE(child(g->ui->bonusGiftPanel, "Panel/Continue")->activeInHierarchy());
  EXPECT_EQ(text(child(g->ui->bonusGiftPanel, "Panel/ProcessItem/Percent")), "100%");
  tap(child(g->ui->bonusGiftPanel, "Panel/WatchAds"));
  ads->pay();
  // A second report must not move the cycle again: the index has to stop at 6, not 7.
  ads->pay();
  // CheckItem is false for an item the player already has. The item given is head4, from the index
  // before the offer moved it.
  EXPECT_FALSE(PlayerStats::Instance->CheckItem("head4")) << "owned now";
  EXPECT_EQ(PlayerPrefsUtil::CurrentBonusGift(), 6);
  EXPECT_FALSE(g->gm->canOpenGift);
  tap(child(g->ui->bonusGiftPanel, "Panel/Continue"));
  EXPECT_EQ(panels(), (std::set<std::string>{"menu"}));
}

TEST_F(PanelFlow, DamagedGiftProgressAndIndexFallBackAndTheBarStillLeadsOn) {
  struct Case {
    // Progress outside the bar, or already at 100, counts as empty and ends at 25 after the step.
    // 33 is treated as 25 and ends at 50. Index 0 and index 40 are outside the cycle and fall back
    // to 1.
    int progress, index, wantProgress, wantIndex;
  } cases[] = {{130, 4, 25, 4}, {-5, 4, 25, 4}, {33, 4, 50, 4}, {100, 4, 25, 4}, {0, 0, 25, 1}, {0, 40, 25, 1}};
  // The cycle wraps: after item 18 comes item 1.
  EXPECT_EQ(rewards::nextGift(18), 1);
  for (const Case& c : cases) {
    open(5);
    // Stored after open() so that the values go into the scene just built, and before
    // OpenBonusGift(), which reads and repairs them.
    PlayerPrefsUtil::ProcessGiftBonus(c.progress);
    PlayerPrefsUtil::CurrentBonusGift(c.index);
    g->ui->OpenBonusGift();
    EXPECT_EQ(PlayerPrefsUtil::ProcessGiftBonus(), c.wantProgress) << c.progress;
    EXPECT_EQ(PlayerPrefsUtil::CurrentBonusGift(), c.wantIndex) << c.index;
    wait(1.5f);
    EXPECT_TRUE(child(g->ui->bonusGiftPanel, "Panel/Continue")->activeInHierarchy()) << c.progress;
    g.reset();
  }
}

TEST_F(PanelFlow, ThreeKeysOpenTheChestRoomWhereEachKeyOpensOneChestOfGold) {
  open(5, true);
  PlayerPrefsUtil::CurrentKeyPlayer(3);
  g->ui->OpenChestRewardUI();
  EXPECT_EQ(panels(), (std::set<std::string>{"chests"}));
  auto* room = g->obj(g->ui->chestRewardPanel)->getComponent<ChestPanelController>();
  EXPECT_EQ(room->currentkey, 3) << "the keys moved into the room";
  // In the store each key leaves with its chest's prize: a kill here keeps them.
  EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 3);
  ASSERT_EQ(room->chestCount(), 9);
  ASSERT_GE(room->itemPosition, 0);
  ASSERT_LT(room->itemPosition, 9);
  wait(1.5f);
  auto openChest = [&](int i) {
    const int before = GameRes::Gold();
    tap(&room->chestAt(i)->gameObject());
    return GameRes::Gold() - before;
  };
  int opened = 0;
  for (int i = 0; opened < 3; ++i) {
    ChestController* c = room->chestAt(i);
    const int paid = openChest(i);
    EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 2 - opened);
    if (c->itemName.empty()) {
      EXPECT_GE(paid, 170);
      EXPECT_LT(paid, 500);
    } else {
      EXPECT_EQ(paid, 0);
      EXPECT_FALSE(PlayerStats::Instance->CheckItem(c->itemName));
    }
    ++opened;
  }
  EXPECT_TRUE(child(g->ui->chestRewardPanel, "Room/GetMoreKeys")->activeInHierarchy());
  EXPECT_TRUE(child(g->ui->chestRewardPanel, "Room/Skip")->activeInHierarchy());
  EXPECT_EQ(openChest(5), 0) << "no key left";
  // The advert refills three keys.
  tap(child(g->ui->chestRewardPanel, "Room/GetMoreKeys"));
  ASSERT_EQ(ads->giftShows.back(), "GetMoreKey");
  ads->pay();
  EXPECT_EQ(room->currentkey, 3);
  EXPECT_FALSE(child(g->ui->chestRewardPanel, "Room/Skip")->activeInHierarchy());
  tap(&room->chestAt(5)->gameObject());
  EXPECT_EQ(room->currentkey, 2);
  // Leaving does not give the keys back.
  room->currentkey = 0;
  room->UpdateDisplayPanelChest();
  tap(child(g->ui->chestRewardPanel, "Room/Skip"));
  EXPECT_EQ(panels(), (std::set<std::string>{"menu"}));
  EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 0);
}

// Many rooms at two income levels: every gold chest lies in [2V+50, 5V+200) and the draws reach
// both ends, so a floor or a ceiling moved by a tenth of the range fails.
TEST_F(PanelFlow, EveryChestsGoldLiesBetweenTwiceAndFiveTimesTheIncomeAndSpansTheRange) {
  open(5);
  for (int coinLevel : {1, 8}) {
    PlayerPrefsUtil::CoinHavestLevel(coinLevel);
    PlayerStats::Instance->LoadData();
    const int v = PlayerStats::Instance->playerCoinHavest.value;
    const int lo = 2 * v + 50, hi = 5 * v + 200;
    SCOPED_TRACE(v);
    int least = hi, most = lo - 1, draws = 0;
    for (int room = 0; room < 40; ++room) {
      PlayerPrefsUtil::CurrentKeyPlayer(3);
      g->ui->OpenChestRewardUI();
      auto* panel = g->obj(g->ui->chestRewardPanel);
      ASSERT_TRUE(panel->activeInHierarchy());
      auto* chests = panel->getComponent<ChestPanelController>();
      for (int i = 0; i < chests->chestCount(); ++i) {
        const ChestController* c = chests->chestAt(i);
        if (!c->itemName.empty()) continue;
        least = std::min(least, c->coinReward);
        most = std::max(most, c->coinReward);
        ++draws;
      }
      panel->setActive(false);
    }
    ASSERT_GT(draws, 300);
    EXPECT_GE(least, lo);
    EXPECT_LT(most, hi);
    const int tenth = (hi - lo) / 10;
    EXPECT_LT(least, lo + tenth) << "the lowest prize is never drawn";
    EXPECT_GE(most, hi - tenth) << "the highest prize is never drawn";
  }
}

// A rewarded ad that shows, fails its reward and closes pays nothing on any panel, and the
// offer stays: once the button unlocks, a watched ad still pays.
TEST_F(PanelFlow, AnAdClosedWithoutItsRewardPaysNothingAndKeepsTheOfferOnEveryPanel) {
  struct Case {
    const char* what;
    std::function<void()> bringUp;
    std::function<pf::ObjectRef()> panel;
    const char* offer;
    const char* placement;
  };
  auto room = [&] { return g->obj(g->ui->chestRewardPanel)->getComponent<ChestPanelController>(); };
  const Case cases[] = {
      {"result panel",
       [&] {
         g->ui->OpenEndGamePanel(true, false);
         settle();
       },
       [&] { return g->ui->winPanel; }, "Panel/WatchAds", "X2CoinEndGame"},
      {"chest room",
       [&] {
         PlayerPrefsUtil::CurrentKeyPlayer(3);
         g->ui->OpenChestRewardUI();
         wait(1.5f);
         room()->currentkey = 0;  // the three keys spent
         room()->UpdateDisplayPanelChest();
       },
       [&] { return g->ui->chestRewardPanel; }, "Room/GetMoreKeys", "GetMoreKey"},
      {"bonus gift",
       [&] {
         PlayerPrefsUtil::ProcessGiftBonus(75);
         PlayerPrefsUtil::CurrentBonusGift(4);
         g->ui->OpenBonusGift();
         wait(1.5f);
       },
       [&] { return g->ui->bonusGiftPanel; }, "Panel/WatchAds", "GiftEndGame"},
      {"surprise gift",
       [&] {
         PlayerStats::Instance->currentSurpriseGift = 1;
         PlayerPrefsUtil::CurrentKeyPlayer(3);
         g->gm->canOpenGift = false;
         g->ui->OpenChestRewardUI();
         wait(2.2f);
       },
       [&] { return g->ui->surpriseGift; }, "Panel/WatchAds", "SurpriseGift"},
  };
  // One case per call, so a failed assertion ends only its own case.
  auto check = [&](const Case& c) {
    open(5, true);
    c.bringUp();
    // Everything a reward could change: gold, the room's keys, the items owned, the gift cycle.
    auto state = [&] {
      const int keys = g->shown(g->ui->chestRewardPanel) ? room()->currentkey : -1;
      return "gold " + std::to_string(GameRes::Gold()) + " keys " + std::to_string(keys) + " owned " +
             PlayerPrefsUtil::ItemOwned() + " gift " + std::to_string(PlayerPrefsUtil::CurrentBonusGift());
    };
    const std::string before = state();
    pf::GameObject* offer = child(c.panel(), c.offer);
    ASSERT_TRUE(offer->activeInHierarchy());
    tap(offer);
    ASSERT_EQ(ads->giftShows, (std::vector<std::string>{c.placement}));
    ads->fail();
    wait(1.0f);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(offer->activeInHierarchy()) << "the offer went with the failed ad";
    wait(rewards::AD_LOCK_SEC);
    tap(offer);
    ASSERT_EQ(ads->giftShows.size(), 2u) << "the offer cannot be taken again";
    ads->pay();
    wait(1.0f);
    EXPECT_NE(state(), before) << "a watched ad pays after a failed one";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    check(c);
    g.reset();
    ads = nullptr;
  }
}

TEST_F(PanelFlow, WithEveryItemOwnedTheRoomIsAllGoldAndShowsTheGoldPicture) {
  open(5);
  // Every item has to be owned before the room opens, since the room chooses its prize on opening.
  // With nothing left to give, itemReward is empty and no chest carries an item name.
  for (int n = 1; n <= 18; ++n) PlayerStats::Instance->CostumeUnlock("head" + std::to_string(n));
  PlayerPrefsUtil::CurrentKeyPlayer(3);
  g->ui->OpenChestRewardUI();
  auto* room = g->obj(g->ui->chestRewardPanel)->getComponent<ChestPanelController>();
  EXPECT_EQ(room->itemReward, "");
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(room->chestAt(i)->itemName.empty()) << i;
  EXPECT_EQ(g->obj(room->bestReward)->getComponent<pf::UIImage>()->sprite, "UI/Coin");
}

TEST_F(PanelFlow, APendingSurpriseGiftComesBeforeTheChestsAndItsBoxPaysOnce) {
  open(5, true);
  PlayerStats::Instance->currentSurpriseGift = 1;
  // Three keys are set as well, so both the surprise and the chest room are due and the test can
  // see which comes first.
  PlayerPrefsUtil::CurrentKeyPlayer(3);
  g->gm->canOpenGift = false;  // an item was given this visit: the box pays gold
  g->ui->OpenChestRewardUI();
  EXPECT_EQ(panels(), (std::set<std::string>{"surprise"}));
  wait(2.2f);
  pf::GameObject* skip = child(g->ui->surpriseGift, "Panel/Skip");
  EXPECT_TRUE(skip->activeInHierarchy());
  tap(child(g->ui->surpriseGift, "Panel/WatchAds"));
  ads->pay();
  // The gold comes from the box opening, not from the ad callback itself, so the amount is read
  // after the animation has had time to run.
  wait(1.0f);
  const int gold = GameRes::Gold();
  EXPECT_GE(gold, 1120);
  EXPECT_LT(gold, 2300);
  auto* panel = g->obj(g->ui->surpriseGift)->getComponent<SurpriseGiftPanel>();
  panel->OpenBox();  // a late second animation event
  // Checked against the amount read before, since the prize varies between 1120 and 2299.
  EXPECT_EQ(GameRes::Gold(), gold);
  tap(child(g->ui->surpriseGift, "Panel/Continue"));
  EXPECT_EQ(panels(), (std::set<std::string>{"chests"})) << "the keys are still due";
}

TEST_F(PanelFlow, TheMenuLabelsABonusLevelAndTheIngameHudHidesIt) {
  open(5);
  EXPECT_EQ(text(g->obj(g->ui->levelDisplay)), "Level 5");
  PlayerPrefsUtil::memIdxbonusMap(-1);
  g->ui->OpenMenuUI();
  EXPECT_EQ(text(g->obj(g->ui->levelDisplay)), "Level Bonus");
  g->ui->OpenIngameUI();
  EXPECT_FALSE(up(g->ui->levelDisplay));
  // The run has its title all the same.
  EXPECT_TRUE(up(g->ui->bonusTitle));
  EXPECT_EQ(text(g->obj(g->ui->bonusTitle)), langText(LangKeys::bonusLevelTitle));
  PlayerPrefsUtil::memIdxbonusMap(-2);
  g->ui->OpenIngameUI();
  EXPECT_FALSE(up(g->ui->bonusTitle));
}

TEST_F(PanelFlow, ThePromotionShowsOnTheFirstVisitHidesForNinetySecondsThenRefreshes) {
  int asked = 0;
  // Both hooks must be in place before open(), because the first menu visit, made while the scene
  // starts, already asks for the promotion.
  UIController::hooks.getGamePromo = [&] {
    ++asked;
    return std::optional<UIController::Promo>({"Other Game", "https://example.invalid/icon.png"});
  };
  UIController::hooks.loadIcon = [](const std::string&, std::function<void(const std::string&)> done) {
    // Answers at once, inside the request, so the icon is ready without waiting for frames.
    done("UI/Gift");
  };
  open(5);
  pf::ManualClock& clock = g->runner.clock();
  EXPECT_TRUE(up(g->ui->btOtherGame));
  EXPECT_EQ(text(child(g->ui->btOtherGame, "Name")), "Other Game");
  // The clock counts milliseconds. At 89 seconds the button is hidden; the further second reaches
  // the limit of 90 and it returns. Three menu visits lead to two requests.
  clock.advance(89'000);
  g->ui->OpenMenuUI();
  EXPECT_FALSE(up(g->ui->btOtherGame));
  clock.advance(1'000);
  g->ui->OpenMenuUI();
  EXPECT_TRUE(up(g->ui->btOtherGame));
  EXPECT_EQ(asked, 2);
}

TEST_F(PanelFlow, TheUpgradeButtonSpendsOncePerTapAndTheHintIsCancelledWhenGoldIsShort) {
  open(5);
  // Due but short of gold: cancelled for good.
  PlayerPrefsUtil::TutorialUpgrade(1);
  g->ui->OpenMenuUI();
  EXPECT_EQ(PlayerPrefsUtil::TutorialUpgrade(), 0);
  GameRes::Gold(1000);
  PlayerPrefsUtil::TutorialUpgrade(1);
  g->ui->OpenMenuUI();
  EXPECT_EQ(PlayerPrefsUtil::TutorialUpgrade(), 2);
  EXPECT_TRUE(up(g->ui->tutorialUpgrade.at(0)));
  pf::GameObject* atk = g->obj(g->ui->menuUI)->find("GroupBtUpdate/UpgradeATK");
  tap(atk);
  EXPECT_EQ(PlayerPrefsUtil::ATKLevel(), 2);
  // The first upgrade costs 200 and the next is priced at 400, so a tap counted twice would show
  // in the gold, the level and the price.
  EXPECT_EQ(GameRes::Gold(), 1000 - 200) << "one tap, one upgrade";
  EXPECT_EQ(text(atk->find("Level")), "Level 2");
  EXPECT_EQ(text(atk->find("Price")), "400");
  EXPECT_FALSE(up(g->ui->tutorialUpgrade.at(0)));
}

TEST_F(PanelFlow, APressOnlyAnimatesAndTheReleaseOverTheSameButtonActsOnce) {
  open(5, true);
  g->ui->OpenEndGamePanel(true, false);
  wait(3.5f);
  // Like tap(), but returns the point alone, so that the press and the release can be placed on
  // different buttons.
  auto centre = [&](pf::GameObject* o) {
    std::vector<pf::UiNode> nodes;
    pf::layoutUi(scene(), nodes);
    for (const auto& n : nodes)
      if (n.object == o) return 0.5f * (n.min + n.max);
    // ASSERT cannot be used in a lambda that returns a value, so the failure is recorded and the
    // origin returned.
    ADD_FAILURE() << o->name;
    return glm::vec2(0.0f);
  };
  pf::GameObject* ad = child(g->ui->winPanel, "Panel/WatchAds");
  pf::GameObject* skip = child(g->ui->winPanel, "Panel/Skip");
  // Held down on the advert for a second: nothing is asked yet.
  g->runner.pressAt(g->runner.frame() + 1, centre(ad));
  wait(1.0f);
  EXPECT_TRUE(ads->giftShows.empty());
  // Released over the skip button: neither button acts.
  g->runner.releaseAt(g->runner.frame() + 1, centre(skip));
  wait(0.1f);
  EXPECT_TRUE(ads->giftShows.empty());
  EXPECT_EQ(panels(), (std::set<std::string>{"win"}));
  // A whole tap on skip moves on once: the gift bar advances one step, not two.
  tap(skip);
  wait(0.2f);
  EXPECT_EQ(panels(), (std::set<std::string>{"gift"}));
  // A tap that acted on both press and release would have moved the bar to 50.
  EXPECT_EQ(PlayerPrefsUtil::ProcessGiftBonus(), 25);
}

TEST_F(PanelFlow, ADamagedKeyCountFallsBackAndTheContinueCheckStillLeadsSomewhere) {
  struct Case {
    int stored, kept;
    const char* panel;
  } cases[] = {{7, 3, "chests"}, {-2, 0, "menu"}};  // read as three, spent chest by chest; no room, no keys
  for (const Case& c : cases) {
    open(5);
    PlayerPrefsUtil::CurrentKeyPlayer(c.stored);
    g->ui->OpenChestRewardUI();
    EXPECT_EQ(panels(), (std::set<std::string>{c.panel})) << c.stored;
    EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), c.kept) << c.stored;
    g.reset();
  }
}
