// The game's placements against the simulated networks: a death on the road shows the
// "DieOnRoad" interstitial above the game and the lose panel waits for its end.
#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

namespace {

TEST(AdsPlacements, ADeathOnTheRoadShowsAnInterstitialBeforeTheLosePanel) {
  pf::MemoryStore store;
  pf::setStore(&store);
  pf::NullAudioBackend audio;
  pf::setAudioBackend(&audio);
  GameRes::Level(3);
  {
    auto nets = AdNetworks::create({});
    pf::HeadlessRunner runner;
    AdsObjects ads = addAdsObjects(runner.scene(), *nets);
    auto parts = buildGameScene(runner.scene());
    auto shown = [&](pf::ObjectRef r) {
      pf::GameObject* o = runner.scene().get(r);
      return o && o->activeInHierarchy();
    };
    runner.runFrames(180);  // the start-up preloads have their ads
    parts->gameMaster->ClickToStartGame();
    parts->gameMaster->OnGameOver();
    runner.runFrames(70);  // the game over asks for its interstitial after a second
    ASSERT_TRUE(ads.overlay->fullScreenShown());
    EXPECT_EQ(ads.ads->adsShownCount(), 1);
    runner.runFrames(300);  // the ad plays; nobody closes it, the game stands still
    EXPECT_FALSE(shown(parts->ui->losePanel));
    ads.overlay->viewer = AdsOverlay::Viewer::WatchToEnd;
    runner.runFrames(10);
    EXPECT_FALSE(ads.overlay->fullScreenShown());
    EXPECT_TRUE(shown(parts->ui->losePanel));
    EXPECT_EQ(store.getInt("count_full_4_point", 0), 1);
    parts.reset();
  }
  FIRhelper::listWaitLog.clear();
  pf::setAudioBackend(nullptr);
  pf::setStore(nullptr);
}

}  // namespace
