// The HUD makes room for the top banner that the game asks for three seconds in: on every
// screen shape and in every panel a player can open, no button and no counter sits under it.
#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/UiForAndroid.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/render/UiLayout.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/PlayerPrefsUtil.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct BannerScene {
  explicit BannerScene(pf::HeadlessRunnerDef def) : runner(def) {
    pf::setStore(&store);
    pf::setAudioBackend(&audio);
    ads = addAdsObjects(runner.scene(), *nets);
    parts = buildGameScene(runner.scene(), {.buildLevel = false});
  }
  ~BannerScene() {
    parts.reset();
    FIRhelper::listWaitLog.clear();
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }
  pf::GameObject* object(pf::ObjectRef r) { return runner.scene().get(r); }

  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  std::unique_ptr<AdNetworks> nets = AdNetworks::create({});
  pf::HeadlessRunner runner;
  AdsObjects ads;
  std::unique_ptr<GameSceneParts> parts;
};

bool underOverlay(const pf::GameObject& o) {
  for (const pf::Transform* t = &o.transform(); t; t = t->parent())
    if (t->gameObject().getComponent<AdsOverlay>()) return true;
  return false;
}

// What a player must be able to see or reach: buttons, and texts (the gold, the level, the
// captions); a full-screen backdrop may lie under the banner, a button or a number may not.
bool mustStayClear(const pf::UiNode& n) {
  return n.object->getComponent<pf::UIButton>() || n.object->getComponent<pf::UIText>();
}

TEST(UiForAndroid, NoButtonOrCounterOfAnyPanelEndsUnderTheBanner) {
  struct Shape {
    int width, height, notchPx;
  };
  const Shape shapes[] = {{540, 960, 0}, {390, 844, 0}, {320, 480, 0}, {960, 540, 0}, {1080, 2340, 90}};
  struct Panel {
    const char* name;
    std::function<void(UIController&, pf::Scene&)> open;
  };
  const Panel panels[] = {
      {"menu", [](UIController& ui, pf::Scene&) { ui.OpenMenuUI(); }},
      {"run", [](UIController& ui, pf::Scene&) { ui.OpenIngameUI(); }},
      {"battle", [](UIController& ui, pf::Scene&) { ui.OpenBattleUI(); }},
      {"result", [](UIController& ui, pf::Scene&) { ui.OpenEndGamePanel(true, false); }},
      {"lose", [](UIController& ui, pf::Scene&) { ui.OnGameOver(); }},
      {"settings", [](UIController& ui, pf::Scene&) { ui.OpenSettingOptions(); }},
      {"gift", [](UIController& ui, pf::Scene&) { ui.OpenBonusGift(); }},
      {"pause", [](UIController&, pf::Scene& s) { s.setPaused(true); }},
      {"shop",
       [](UIController& ui, pf::Scene& s) {
         if (pf::GameObject* shop = s.get(ui.menuUI)->transform().parent()->gameObject().find("OutfitShop")) shop->setActive(true);
       }},
      {"chests",
       [](UIController& ui, pf::Scene&) {
         PlayerPrefsUtil::CurrentKeyPlayer(3);
         ui.OpenChestRewardUI();
       }},
  };
  for (const Shape& shape : shapes) {
    BannerScene g({.screenWidth = shape.width, .screenHeight = shape.height});
    pf::Screen& screen = g.runner.scene().screen();
    screen.safeH = shape.height - shape.notchPx;
    g.runner.runFrames(260);  // the banner is asked for at 3 s and loads within a second
    ASSERT_GT(g.ads.overlay->topInsetPx(), 0.0f) << shape.width << "x" << shape.height;
    for (const Panel& panel : panels) {
      panel.open(*g.parts->ui, g.runner.scene());
      g.runner.runFrames(40);  // scale-in animations over
      std::vector<pf::UiNode> nodes;
      pf::layoutUi(g.runner.scene(), nodes);
      const pf::UiNode* banner = nullptr;
      for (const pf::UiNode& n : nodes)
        if (n.object->name == "AdBanner") banner = &n;
      ASSERT_TRUE(banner) << panel.name;
      // The banner hangs below the notch.
      EXPECT_FLOAT_EQ(banner->max.y, static_cast<float>(shape.height - shape.notchPx));
      int checked = 0;
      for (const pf::UiNode& n : nodes) {
        if (underOverlay(*n.object) || !mustStayClear(n)) continue;
        ++checked;
        const bool under = n.max.y > banner->min.y + 0.5f && n.min.y < banner->max.y && n.max.x > banner->min.x &&
                           n.min.x < banner->max.x;
        EXPECT_FALSE(under) << shape.width << "x" << shape.height << " " << panel.name << ": "
                            << n.object->name << " top " << n.max.y << " under the banner's bottom " << banner->min.y;
      }
      EXPECT_GT(checked, 3) << panel.name;
      g.runner.scene().setPaused(false);
    }
  }
}

TEST(UiForAndroid, RoomIsKeptFromTheFirstFrameAndGivenBackWhenTheScreenChanges) {
  BannerScene g({.screenWidth = 540, .screenHeight = 960});
  pf::GameObject* level = g.object(g.parts->ui->levelDisplay);
  pf::GameObject* start = g.object(g.parts->ui->panelStart);
  ASSERT_TRUE(level && start);
  const float levelY = level->getComponent<pf::UIRect>()->anchoredPosition.y;
  const float startY = start->getComponent<pf::UIRect>()->anchoredPosition.y;

  // 50 dp on a 360 dp wide phone of 540 px are 75 px: 150 units of the 1080x1920 canvas,
  // before the banner comes (no jump when it does) and while it is up.
  g.runner.runFrames(2);
  EXPECT_FLOAT_EQ(level->getComponent<pf::UIRect>()->anchoredPosition.y, levelY - 150.0f);
  g.runner.runFrames(250);
  ASSERT_GT(g.ads.overlay->topInsetPx(), 0.0f);
  EXPECT_FLOAT_EQ(level->getComponent<pf::UIRect>()->anchoredPosition.y, levelY - 150.0f);
  EXPECT_EQ(start->getComponent<pf::UIRect>()->anchoredPosition.y, startY);  // bottom-anchored

  // Turned sideways (960x540): 75 px still, but the canvas is scaled by 540/1920.
  g.runner.scene().screen().resize(960, 540);
  g.runner.runFrames(2);
  EXPECT_NEAR(level->getComponent<pf::UIRect>()->anchoredPosition.y, levelY - 75.0f * 1920.0f / 540.0f, 0.01f);
  g.runner.scene().screen().resize(540, 960);
  g.runner.runFrames(2);
  EXPECT_FLOAT_EQ(level->getComponent<pf::UIRect>()->anchoredPosition.y, levelY - 150.0f);
}

TEST(UiForAndroid, PinnedWidgetsMoveAndStretchedPanelsShrinkFromTheTop) {
  struct Case {
    glm::vec2 anchorMin, anchorMax, pos, size;
    glm::vec2 wantPos, wantSize;
  };
  const Case cases[] = {
      {{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -90}, {300, 100}, {0, -170}, {300, 100}},  // pinned to the top
      {{0.0f, 0.0f}, {1.0f, 1.0f}, {0, 0}, {0, 0}, {0, -40}, {0, -80}},            // stretched
  };
  pf::HeadlessRunner runner;
  for (const Case& c : cases) {
    pf::GameObject& o = runner.scene().createObject("W");
    auto& r = o.addComponent<pf::UIRect>();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.anchoredPosition = c.pos;
    r.sizeDelta = c.size;
    UiForAndroid::moveDown(r, 80.0f);
    EXPECT_EQ(r.anchoredPosition, c.wantPos);
    EXPECT_EQ(r.sizeDelta, c.wantSize);
  }
}

}  // namespace
