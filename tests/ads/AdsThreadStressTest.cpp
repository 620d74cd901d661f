// Network callbacks arriving from the networks' threads while the main loop runs: none is
// lost and none runs anywhere but on the main thread. Built into the ThreadSanitizer run
// (preset tsan), which also checks that nothing else is shared without the queue's lock.
#include "ads/AdsAdmod.h"
#include "ads/AdsHelper.h"
#include "ads/AdsMax.h"
#include "ads/AdsSetup.h"
#include "ads/AdsTestSupport.h"
#include "platform/ads/SimAdNetworkDriver.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

template <typename Adapter>
struct Counting : Adapter {
  int handled = 0, offMain = 0;
  std::thread::id mainId = std::this_thread::get_id();
  void onSdkEvent(const pf::AdEvent& e) override {
    ++handled;
    offMain += std::this_thread::get_id() == mainId ? 0 : 1;
    Adapter::onSdkEvent(e);
  }
};

TEST(AdsThreads, CallbacksFromNetworkThreadsAllReachTheMainLoop) {
  adstest::FreshStore fs;
  auto& prefs = PlayerPrefsUtil::Instance();
  prefs.setInt(StoreKeys::cf_fullDeltatime, 0);
  prefs.setInt(StoreKeys::cf_giftDeltatime, 0);
  prefs.setInt(StoreKeys::cf_fullLevelStart, 0);
  prefs.setString(StoreKeys::cf_step_full, "cir:6,0#re:0");
  prefs.setString(StoreKeys::cf_step_gift, "cir:0,6#re:6");
  FIRhelper::listWaitLog.clear();
  const char* settings = R"({
    "max":   {"fill_rate":0.7,"load_latency_min_ms":0,"load_latency_max_ms":3,"display_fail_rate":0.1,"ad_seconds":0},
    "admob": {"fill_rate":0.6,"load_latency_min_ms":0,"load_latency_max_ms":2,"display_fail_rate":0.1,"ad_seconds":0}})";
  auto nets = AdNetworks::create({.settingsJson = settings, .seed = 5});
  pf::HeadlessRunner runner({.stepSec = 0.004f});

  Counting<AdsMax>* max = nullptr;
  Counting<AdsAdmod>* admob = nullptr;
  AdsHelper* ads = nullptr;
  {
    pf::Scene::InstantiateScope scope(runner.scene());
    ads = &runner.scene().createObject("Ads").addComponent<AdsHelper>();
    max = &runner.scene().createObject("Max").addComponent<Counting<AdsMax>>();
    max->sdk = &nets->max();
    max->adsType = 6;
    max->android_full_id = "mf";
    max->android_gift_id = "mg";
    max->android_bn_id = "mb";
    admob = &runner.scene().createObject("Admob").addComponent<Counting<AdsAdmod>>();
    admob->sdk = &nets->admob();
    admob->android_full_id = "af";
    admob->android_gift_id = "ag";
    admob->android_bn_id = "ab";
    ads->adapterSettings = {{6, max}, {0, admob}};
    auto& driver = runner.scene().createObject("Clock").addComponent<pf::SimAdNetworkDriver>();
    driver.networks = {&nets->max(), &nets->admob()};
    driver.settle = false;  // answers land whenever the network threads get to them
  }

  int rewards = 0, ends = 0;
  // Runs until each network has delivered a few hundred events, however the threads are
  // scheduled (the cap only stops a broken network from hanging the test).
  constexpr int ENOUGH = 300;
  for (int frame = 0; frame < 200'000 && (max->handled < ENOUGH || admob->handled < ENOUGH); ++frame) {
    runner.runFrames(1);
    if (pf::SimAdNetwork* n = nets->showing()) {
      n->closeAd();
      continue;
    }
    switch (frame % 5) {
      case 0: ads->loadFull4ThisTurn(false, 5, false, nullptr); break;
      case 1: ads->loadGift4ThisTurn(nullptr); break;
      case 2: ads->showFull(true, 5, "EndBattle", false, [&](AD_State s) { ends += isFullShowOver(s); }); break;
      case 3: ads->showGift("InShop", [&](AD_State s) { rewards += s == AD_REWARD_OK; }); break;
      default: ads->showBanner(0, 0); break;
    }
  }
  // Let both networks send everything they still owe and the loop run it; what the loop does
  // with it may ask for more (a retry answered at once), so until nothing is left in between.
  for (pf::SimAdNetwork* n : {&nets->max(), &nets->admob()}) {
    n->closeAd();
    n->advanceTo(runner.clock().nowMs() + 60'000);
  }
  for (int round = 0; round < 100; ++round) {
    nets->max().settle();
    nets->admob().settle();
    if (runner.scene().mainThread().size() == 0) break;
    runner.runFrames(1);
  }

  EXPECT_GE(max->handled, ENOUGH);
  EXPECT_GE(admob->handled, ENOUGH);
  EXPECT_EQ(max->handled, nets->max().eventsSent());
  EXPECT_EQ(admob->handled, nets->admob().eventsSent());
  EXPECT_EQ(max->offMain + admob->offMain, 0);
  (void)rewards;
  (void)ends;
  FIRhelper::listWaitLog.clear();
}

}  // namespace
