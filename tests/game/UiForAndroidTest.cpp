// The HUD makes room for the top banner that the game asks for three seconds in.
#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/UiForAndroid.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIRect.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

namespace {

TEST(UiForAndroid, TopHudElementsMoveDownByTheBannerHeight) {
  pf::MemoryStore store;
  pf::setStore(&store);
  pf::NullAudioBackend audio;
  pf::setAudioBackend(&audio);
  {
    auto nets = AdNetworks::create({});
    pf::HeadlessRunner runner;
    AdsObjects ads = addAdsObjects(runner.scene(), *nets);
    auto parts = buildGameScene(runner.scene(), {.buildLevel = false});
    pf::GameObject* level = runner.scene().get(parts->ui->levelDisplay);
    pf::GameObject* start = runner.scene().get(parts->ui->panelStart);
    ASSERT_TRUE(level && start);
    const float levelY = level->getComponent<pf::UIRect>()->anchoredPosition.y;
    const float startY = start->getComponent<pf::UIRect>()->anchoredPosition.y;

    runner.runFrames(150);  // 2.5 s: no banner asked for yet
    EXPECT_EQ(level->getComponent<pf::UIRect>()->anchoredPosition.y, levelY);
    runner.runFrames(120);  // asked at 3 s, loaded within 0.9 s
    ASSERT_GT(ads.overlay->topInsetPx(), 0.0f);
    // 75 screen pixels on a 540x960 screen are 150 units of the 1080x1920 canvas.
    EXPECT_FLOAT_EQ(level->getComponent<pf::UIRect>()->anchoredPosition.y, levelY - 150.0f);
    EXPECT_EQ(start->getComponent<pf::UIRect>()->anchoredPosition.y, startY);  // bottom-anchored

    AdsHelper::Instance->hideBanner(0);
    runner.runFrames(2);
    EXPECT_FLOAT_EQ(level->getComponent<pf::UIRect>()->anchoredPosition.y, levelY);
    parts.reset();
  }
  FIRhelper::listWaitLog.clear();
  pf::setAudioBackend(nullptr);
  pf::setStore(nullptr);
}

}  // namespace
