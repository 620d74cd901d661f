// The HUD's controllers on the game scene as built: the key counter, the upgrade grid on wide
// screens, the press-animated button, and the settings panel with its stored switches.
#include "game/ButtonController.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/ItemToUI.h"
#include "game/KeyDisplay.h"
#include "game/SettingsController.h"
#include "game/UIController.h"
#include "platform/core/Log.h"
#include "platform/render/UiLayout.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/Language.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class HudControllersTest : public ::testing::Test {
protected:
  explicit HudControllersTest(pf::HeadlessRunnerDef def = {}) : runner(def) {
    pf::setStore(&store);
  }
  ~HudControllersTest() override {
    game.reset();
    pf::setStore(nullptr);
  }
  void build() {
    game = buildGameScene(runner.scene(), {.buildLevel = false});
    runner.runFrames(2);
  }
  pf::GameObject& find(const std::string& name) {
    pf::GameObject* o = runner.scene().findObject(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  glm::vec2 centreOf(const pf::GameObject& o) {
    std::vector<pf::UiNode> nodes;
    pf::layoutUi(runner.scene(), nodes);
    for (const auto& n : nodes)
      if (n.object == &o) return 0.5f * (n.min + n.max);
    ADD_FAILURE() << "not on screen: " << o.name;
    return {};
  }
  void tap(const pf::GameObject& o) {
    const glm::vec2 at = centreOf(o);
    runner.pressAt(runner.frame() + 1, at);
    runner.releaseAt(runner.frame() + 3, at);
    runner.runFrames(4);
  }
  std::vector<bool> keysShown() {
    std::vector<bool> out;
    for (pf::Transform* t : find("KeysDisplay").transform().children())
      if (auto* k = t->gameObject().getComponent<KeyDisplay>()) out.push_back(!k->isEmpty);
    return out;
  }

  pf::MemoryStore store;
  pf::HeadlessRunner runner;
  std::unique_ptr<GameSceneParts> game;
};

// A stored upgrade level past the last whose price fits an int (a damaged or edited store)
// shows the price of that last level on the button as built, never a wrapped negative one.
TEST_F(HudControllersTest, AHugeStoredUpgradeLevelShowsAPriceThatFits) {
  for (std::string_view key : {StoreKeys::ATK_Level, StoreKeys::DEF_Level, StoreKeys::CoinHavestLevel})
    store.setInt(key, 2'147'483'647);
  game = buildGameScene(runner.scene(), {.buildLevel = false});
  for (const char* button : {"UpgradeATK", "UpgradeDEF", "UpgradeCoin"}) {
    SCOPED_TRACE(button);
    pf::GameObject* price = find(button).find("Price");
    ASSERT_NE(price, nullptr);
    const std::string text = price->getComponent<pf::UIText>()->text;
    EXPECT_EQ(std::stoll(text), 200LL * (2'147'483'647 / 200)) << text;
  }
}

// 0 to 3 keys fill the slots from the left; a damaged count shows and keeps the nearest
// valid one, with a log line.
TEST_F(HudControllersTest, TheKeyCounterShowsTheStoredKeysAndRepairsADamagedCount) {
  build();
  struct Case {
    int stored;
    std::vector<bool> shown;
    int kept;
  } cases[] = {{0, {false, false, false}, 0}, {1, {true, false, false}, 1}, {2, {true, true, false}, 2},
               {3, {true, true, true}, 3},    {7, {true, true, true}, 3},    {-4, {false, false, false}, 0}};
  for (const Case& c : cases) {
    PlayerPrefsUtil::CurrentKeyPlayer(c.stored);
    pf::log::LogCapture logs;
    game->ui->DisplayCurrentKey();
    EXPECT_EQ(keysShown(), c.shown) << c.stored;
    EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), c.kept) << c.stored;
    EXPECT_EQ(logs.contains("out of range"), c.stored != c.kept) << c.stored;
  }
  // The run's HUD shows them too.
  PlayerPrefsUtil::CurrentKeyPlayer(2);
  game->ui->OpenIngameUI();
  EXPECT_EQ(keysShown(), (std::vector<bool>{true, true, false}));
}

// A press bounces the button and runs nothing; the release runs its listeners and then its
// action, once each.
TEST_F(HudControllersTest, AButtonBouncesOnPressAndActsOnceOnRelease) {
  build();
  auto* button = find("SettingButton").getComponent<ButtonController>();
  ASSERT_NE(button, nullptr);
  std::vector<std::string> calls;
  button->addListener([&] { calls.push_back("listener"); });
  button->CallFunc = [&] { calls.push_back("action"); };
  const glm::vec2 at = centreOf(button->gameObject());
  runner.pressAt(runner.frame() + 1, at);
  float most = 0.0f;
  for (int i = 0; i < 30; ++i) {  // held for half a second: up over 0.2 s, back over 0.2 s
    runner.runFrames(1);
    most = std::max(most, button->transform().localScale.x);
  }
  EXPECT_TRUE(calls.empty()) << "nothing runs while the finger is down";
  EXPECT_NEAR(most, ButtonController::PRESS_SCALE, 0.02f);
  runner.releaseAt(runner.frame() + 1, at);
  runner.runFrames(40);
  EXPECT_EQ(calls, (std::vector<std::string>{"listener", "action"}));
  EXPECT_FLOAT_EQ(button->transform().localScale.x, 1.0f);
}

// The settings button opens the panel over the menu; its switches are stored and shown; the
// language switch moves to the next language and is remembered; the close button goes back.
TEST_F(HudControllersTest, SettingsSwitchesAreStoredAndTheCloseButtonReturnsToTheMenu) {
  build();
  pf::GameObject& settingsPanel = find("SettingOption");
  EXPECT_FALSE(settingsPanel.activeInHierarchy());
  tap(find("SettingButton"));
  ASSERT_TRUE(settingsPanel.activeInHierarchy());
  EXPECT_FALSE(find("MainMenu").activeSelf());
  runner.runFrames(40);  // scaled in
  tap(*settingsPanel.find("Panel/Title"));  // the panel between its buttons: not a start
  EXPECT_EQ(game->gameMaster->gameStates, GAME_STATES::MENU);
  EXPECT_TRUE(settingsPanel.activeInHierarchy());

  pf::GameObject& music = find("Music");
  pf::GameObject& vibration = find("Vibration");
  auto* settings = settingsPanel.getComponent<SettingsController>();
  EXPECT_EQ(music.getComponent<pf::UIImage>()->sprite, settings->soundSpr[1]);
  tap(music);
  EXPECT_EQ(PlayerPrefsUtil::MusicSetting(), 1);
  EXPECT_FALSE(game->gameMaster->isTurnOnAudio);
  EXPECT_EQ(music.getComponent<pf::UIImage>()->sprite, settings->soundSpr[0]);
  tap(vibration);
  EXPECT_EQ(pf::store().getInt(StoreKeys::key_config_vibrate, 1), 0);
  tap(vibration);
  EXPECT_EQ(pf::store().getInt(StoreKeys::key_config_vibrate, 1), 1);

  const std::string before = languages().currentCode();
  tap(find("Language"));
  EXPECT_NE(languages().currentCode(), before);
  EXPECT_EQ(pf::store().getString(StoreKeys::key_config_language, ""), languages().currentCode());
  languages().setLanguage(before);

  tap(find("Close"));
  EXPECT_FALSE(settingsPanel.activeInHierarchy());
  EXPECT_TRUE(find("MainMenu").activeSelf());
  EXPECT_EQ(game->gameMaster->gameStates, GAME_STATES::MENU);
}

// A tap on a menu button is that button's: it does not also start a run.
TEST_F(HudControllersTest, ATapOnAMenuButtonDoesNotStartARun) {
  build();
  tap(find("UpgradeATK"));
  EXPECT_EQ(game->gameMaster->gameStates, GAME_STATES::MENU);
}

// A bought level restarts its stat's effect over the button, which then leaves by itself; a
// tap the gold does not cover sparkles nothing.
TEST_F(HudControllersTest, AnUpgradeBoughtSparklesOverItsButtonAndTheSparkleGoes) {
  build();
  pf::GameObject* atkFxAt = find("UpgradeATK").find("UpgradeFX");
  pf::GameObject* defFxAt = find("UpgradeDEF").find("UpgradeFX");
  ASSERT_TRUE(atkFxAt && defFxAt);
  pf::GameObject& atkFx = *atkFxAt;
  pf::GameObject& defFx = *defFxAt;
  EXPECT_FALSE(atkFx.activeSelf());
  tap(find("UpgradeATK"));  // no gold yet
  EXPECT_FALSE(atkFx.activeSelf());
  GameRes::AddGold(10'000, "test", true, 0);
  runner.runFrames(1);
  tap(find("UpgradeATK"));
  EXPECT_TRUE(atkFx.activeSelf());
  EXPECT_FALSE(defFx.activeSelf()) << "only the bought stat's effect";
  runner.runFrames(60);
  EXPECT_FALSE(atkFx.activeSelf());
}

struct TabletTest : HudControllersTest {
  TabletTest() : HudControllersTest({.screenWidth = 768, .screenHeight = 1024}) {}
};

// On a 4:3 tablet the upgrade cells follow the grid's share of the screen, keeping their
// 318:408 shape; on a phone they keep the authored size.
TEST_F(TabletTest, AWideScreenResizesTheUpgradeGridCells) {
  build();
  auto* grid = find("GroupBtUpdate").getComponent<pf::UIGridLayoutGroup>();
  ASSERT_NE(grid, nullptr);
  // span 0.22 of the height: a = 0.22 * 768 screen px, over the canvas scale min(768/1080, 1024/1920).
  const float a = 0.22f * 768.0f / (1024.0f / 1920.0f);
  EXPECT_NEAR(grid->cellSize.y, a, 0.5f);
  EXPECT_NEAR(grid->cellSize.x / grid->cellSize.y, 318.0f / 408.0f, 1e-4f);
}

TEST_F(HudControllersTest, APhoneScreenKeepsTheAuthoredUpgradeCells) {
  build();
  EXPECT_EQ(find("GroupBtUpdate").getComponent<pf::UIGridLayoutGroup>()->cellSize, glm::vec2(318, 408));
}

}  // namespace

namespace {

// A reward coin flies from the middle of the screen to the coin counter in one second and is
// gone when it arrives; without a counter it just goes.
TEST_F(HudControllersTest, ARewardCoinFliesToTheCounterAndIsGoneOnArrival) {
  build();
  pf::GameObject& counterCoin = *runner.scene().findObjectsWithTag(ItemToUI::POS_COIN_TAG).front();
  pf::GameObject& coin = pf::addUIRect(find("Canvas"), "FlyingCoin", {0.5f, 0.5f}, {0, 0}, {80, 80}).gameObject();
  coin.addComponent<pf::UIImage>().sprite = "UI/Coin";
  const pf::ObjectRef ref = coin.ref();
  coin.addComponent<ItemToUI>();
  runner.runFrames(30);
  ASSERT_TRUE(runner.scene().isAlive(ref)) << "still on its way after half a second";
  const glm::vec2 halfway = centreOf(coin);
  runner.runFrames(29);
  ASSERT_TRUE(runner.scene().isAlive(ref));
  const glm::vec2 target = centreOf(counterCoin), near = centreOf(coin);
  EXPECT_LT(glm::distance(near, target), glm::distance(halfway, target));
  EXPECT_LT(glm::distance(near, target), 2.0f);
  runner.runFrames(3);
  EXPECT_FALSE(runner.scene().isAlive(ref));

  counterCoin.tag = "Untagged";
  pf::log::LogCapture logs;
  pf::GameObject& lost = pf::addUIRect(find("Canvas"), "LostCoin", {0.5f, 0.5f}, {0, 0}, {80, 80}).gameObject();
  const pf::ObjectRef lostRef = lost.ref();
  lost.addComponent<ItemToUI>();
  runner.runFrames(1);
  EXPECT_FALSE(runner.scene().isAlive(lostRef));
  EXPECT_TRUE(logs.contains("no coin counter"));
}

}  // namespace

namespace {

// The coin counter follows the balance, and a gold change after its scene closed reaches
// nothing (the closed scene ran no lifecycle calls).
TEST(CoinCounterTest, FollowsTheBalanceAndLetsGoWhenItsSceneCloses) {
  pf::MemoryStore store;
  pf::setStore(&store);
  const size_t before = GameRes::OnAddGold.handlerCount();
  {
    pf::HeadlessRunner runner;
    std::unique_ptr<GameSceneParts> game = buildGameScene(runner.scene(), {.buildLevel = false});
    runner.runFrames(2);
    GameRes::AddGold(250, "test", false, 0);
    EXPECT_EQ(runner.scene().findObject("CoinText")->getComponent<pf::UIText>()->text, "250");
    EXPECT_GT(GameRes::OnAddGold.handlerCount(), before);
    game.reset();
  }
  EXPECT_EQ(GameRes::OnAddGold.handlerCount(), before);
  GameRes::AddGold(10, "test", false, 0);  // would reach a freed counter
  pf::setStore(nullptr);
}

}  // namespace
