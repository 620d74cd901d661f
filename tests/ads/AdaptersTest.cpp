// The adapters on the simulated networks, through the facade as the game calls it: what each
// network reports, in which order, and always on the main thread.
#include "ads/AdsAdmod.h"
#include "ads/AdsHelper.h"
#include "ads/AdsMax.h"
#include "ads/AdsSetup.h"
#include "ads/AdsTestSupport.h"
#include "platform/StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/ui/UIEventSystem.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

using States = std::vector<AD_State>;
namespace K = StoreKeys;

// One simulated launch of the ad objects on a fresh store, with both networks seeded alike so that
// each run gives the same timings. Members are destroyed in reverse order, which is why the store
// and the networks are declared before the runner whose scene uses them.
struct NetRig {
  // Both minimum intervals are set to 0 so that a test can show an ad straight away. prepare runs
  // before the networks and ad objects are built, so a step text it stores is in place when they
  // start.
  explicit NetRig(const std::string& settings = "{}", const std::function<void()>& prepare = {}) {
    FIRhelper::listWaitLog.clear();
    PlayerPrefsUtil::Instance().setInt(K::cf_fullDeltatime, 0);
    PlayerPrefsUtil::Instance().setInt(K::cf_giftDeltatime, 0);
    GameRes::Level(5);
    if (prepare) prepare();
    nets = AdNetworks::create({.settingsJson = settings, .seed = 11});
    o = addAdsObjects(runner.scene(), *nets);
  }
  ~NetRig() { FIRhelper::listWaitLog.clear(); }
  // The callback appends to the caller's vector by reference and counts calls made off the thread
  // that built the rig, so both the vector and the rig must still exist when a report arrives.
  AdCallBack record(States& into) {
    return [&into, this](AD_State s) {
      into.push_back(s);
      offMain += std::this_thread::get_id() == mainId ? 0 : 1;
    };
  }
  // Simulated time at 60 frames a second. Adding 0.5 before the cast rounds to the nearest frame:
  // 5.5 s is 330 frames, and a float product just under a whole number does not lose one.
  void seconds(float s) { runner.runFrames(static_cast<int64_t>(s * 60.0f + 0.5f)); }
  void close() {
    // Does nothing when no ad is up.
    if (pf::SimAdNetwork* n = nets->showing()) n->closeAd();
  }

  adstest::FreshStore fs;
  std::unique_ptr<AdNetworks> nets;  // outlives the scene
  pf::HeadlessRunner runner;
  // The game scene routes taps to buttons (the overlay's close button among them) through
  // its event system; this rig has only the ad objects, so it brings its own.
  pf::UIEventSystem uiEvents{runner.scene()};
  AdsObjects o;
  std::thread::id mainId = std::this_thread::get_id();
  int offMain = 0;
};

void setStep(std::string_view key, const char* text) { PlayerPrefsUtil::Instance().setString(key, text); }

// The same ad is closed after 5.5 s and after 2 s; only the first has been watched long enough to
// pay. The result arrives before AD_CLOSE in both cases.
TEST(AdsAdapters, ARewardedAdPaysWhenWatchedToTheEnd) {
  struct Case {
    float watched;
    States heard;
  } cases[] = {
      {5.5f, {AD_SHOW, AD_REWARD_OK, AD_CLOSE}},
      {2.0f, {AD_SHOW, AD_REWARD_FAIL, AD_CLOSE}},
  };
  for (const Case& c : cases) {
    NetRig rig;
    rig.seconds(3);  // start-up preload after 1 s, loaded within 0.9 s
    ASSERT_TRUE(rig.o.ads->isGift4Show(false));
    States heard;
    ASSERT_EQ(rig.o.ads->showGift("InShop", rig.record(heard)), 0);
    rig.seconds(c.watched);
    rig.close();
    rig.seconds(0.2f);
    EXPECT_EQ(heard, c.heard) << c.watched;
    // The second report is the reward result, so the count of paid rewards must agree with it: 1
    // for the long watch, 0 for the short one.
    EXPECT_EQ(rig.o.ads->rewardsPaidCount(), c.heard[1] == AD_REWARD_OK ? 1 : 0);
    EXPECT_EQ(rig.offMain, 0);
    EXPECT_FALSE(rig.o.ads->adsShowing());
  }
}

TEST(AdsAdapters, AnInterstitialShowsClosesAndPreloadsTheNext) {
  NetRig rig;
  rig.seconds(3);
  States heard;
  ASSERT_TRUE(rig.o.ads->showFull(false, 5, "EndBattle", true, rig.record(heard)));
  rig.seconds(1);
  rig.close();
  rig.seconds(0.2f);
  EXPECT_EQ(heard, (States{AD_SHOW, AD_CLOSE}));
  // Only 12 frames have passed since the close, so the next load is still under way; the second
  // that follows lets it finish.
  EXPECT_TRUE(rig.o.max->isFullLoading);  // the close hook asked for the next one
  rig.seconds(1);
  EXPECT_TRUE(rig.o.ads->isFull4Show(false, false));
}

TEST(AdsAdapters, TwoFailedLoadsOnTheMediationNetworkEndTheRequest) {
  // A fill rate of 0 makes every load on max fail, so the request can only end by running out of
  // attempts.
  NetRig rig(R"({"max":{"fill_rate":0}})", [] { setStep(K::cf_step_full, "cir:6"); });
  rig.o.ads->isFullLoadStart = false;
  States heard;
  rig.o.ads->loadFull4ThisTurn(false, 5, false, rig.record(heard));
  rig.seconds(2);
  EXPECT_EQ(heard, States{AD_LOAD_FAIL});  // once, after the second attempt
  EXPECT_EQ(rig.o.max->FullTryLoad, 2);
}

// A failed display sends the caller no report of its own, although showGift has already returned
// 0. The callback is still silent at 2.5 s and has AD_SHOW_MISS_CB by 3.5 s, so the watchdog acts
// between the two.
TEST(AdsAdapters, ADirectNetworkRewardedAdThatFailsToShowIsEndedByTheWatchdog) {
  NetRig rig(R"({"admob":{"display_fail_rate":1}})", [] { setStep(K::cf_step_gift, "cir:0"); });
  rig.seconds(3);
  States heard;
  ASSERT_EQ(rig.o.ads->showGift("InShop", rig.record(heard)), 0);
  rig.seconds(2.5f);
  EXPECT_TRUE(heard.empty());
  rig.seconds(1);
  EXPECT_EQ(heard, States{AD_SHOW_MISS_CB});
}

TEST(AdsAdapters, AClickOnTheMediationNetworkCountsAsTheReward) {
  NetRig rig;
  rig.seconds(3);
  States heard;
  ASSERT_EQ(rig.o.ads->showGift("InShop", rig.record(heard)), 0);
  rig.seconds(1);
  // After one second the ad is far from watched, and closing it now would normally give
  // AD_REWARD_FAIL; the click alone turns the result into AD_REWARD_OK.
  rig.nets->max().clickAd();
  rig.close();
  rig.seconds(0.2f);
  EXPECT_EQ(heard, (States{AD_SHOW, AD_REWARD_OK, AD_CLOSE}));
}

TEST(AdsAdapters, ARewardedLoadThatNeverAnswersIsRetriedAfterFifteenSeconds) {
  // With every callback lost not even the failure is reported, which leaves the adapter's own
  // timeout as the only way forward.
  NetRig rig(R"({"max":{"fill_rate":0,"lost_callback_rate":1}})", [] { setStep(K::cf_step_gift, "cir:6"); });
  rig.seconds(1.1f);  // the start-up preload asks max
  ASSERT_TRUE(rig.o.max->isGiftLoading);
  // The request went out at about 1 s, so this reaches 14.1 s of waiting, just short of the limit.
  // The next second brings it to 15.1 s, and the retry has started.
  rig.seconds(14);
  EXPECT_EQ(rig.o.max->GiftTryLoad, 0);
  rig.seconds(1);
  EXPECT_EQ(rig.o.max->GiftTryLoad, 1);
  EXPECT_TRUE(rig.o.max->isGiftLoading);
  EXPECT_EQ(rig.o.max->tLoadGiftErr, 45);
}

TEST(AdsAdapters, ABannerIsLoadedOnlyWhenItsNetworkSaysSo) {
  NetRig rig("{}", [] { setStep(K::cf_step_banner, "cir:6"); });
  rig.seconds(0.1f);
  rig.o.ads->showBanner(0, 0);
  EXPECT_FALSE(rig.o.max->dicBanner[0].isBNloaded);
  EXPECT_TRUE(rig.o.max->dicBanner[0].isBNLoading);

  // A loaded report for some other banner changes nothing.
  pf::AdEvent stray;
  // Format and banner handle match the real banner and only the unit id differs, so the id alone
  // must make the adapter ignore the event.
  stray.format = pf::AdFormat::Banner;
  stray.unitId = "someone-else";
  stray.banner = rig.o.max->dicBanner[0].banner;
  rig.o.max->onAdEvent(stray);
  // Three frames are enough for a wrongly accepted event to show, yet too few for the real load to
  // finish and set the flag itself.
  rig.seconds(0.05f);
  EXPECT_FALSE(rig.o.max->dicBanner[0].isBNloaded);

  rig.seconds(1);
  EXPECT_TRUE(rig.o.max->dicBanner[0].isBNloaded);
  EXPECT_EQ(rig.o.ads->bannerStatus(), 1);
  ASSERT_EQ(rig.nets->max().screen().banners.size(), 1u);
  EXPECT_TRUE(rig.nets->max().screen().banners[0].top);
}

TEST(AdsAdapters, TheAppOpenSlotNeedsARealUnitId) {
  NetRig rig;
  rig.seconds(3);
  // max has no app-open unit: a splash request shows its interstitial.
  EXPECT_TRUE(rig.o.max->getFullLoaded(true));
  // admob has one: its splash slot is empty until asked.
  EXPECT_FALSE(rig.o.admob->getFullLoaded(true));
  // Loading with true fills the splash slot alone; the ordinary interstitial flag stays false,
  // which shows that the two slots are kept apart.
  rig.o.admob->loadFull(true, nullptr);
  rig.seconds(1.5f);
  EXPECT_TRUE(rig.o.admob->isSplashLoaded);
  EXPECT_FALSE(rig.o.admob->isFullLoaded);
}

TEST(AdsAdapters, TheNativeAdAppearsInItsRectangle) {
  NetRig rig;
  rig.o.ads->showNative({20, 600, 500, 260});
  rig.seconds(1.5f);
  ASSERT_TRUE(rig.nets->admob().screen().native);
  EXPECT_FLOAT_EQ(rig.nets->admob().screen().native->y, 600);
  rig.o.ads->hideNative();
  EXPECT_FALSE(rig.nets->admob().screen().native);
}

}  // namespace

#include "ads/AdsOverlay.h"
#include "platform/scene/GameObject.h"

namespace {

// Presses the overlay's close button before and after the countdown. A rewarded ad can be left at
// any of these times, at the price of the reward, while an interstitial ignores the press at 2 s
// and stays up.
TEST(AdsOverlayViewer, TheCloseButtonDecidesTheReward) {
  struct Case {
    const char* name;
    bool rewarded;
    float pressAt;     // seconds after the ad came up
    bool closes;
    States heard;
  } cases[] = {
      {"rewarded, closed early", true, 2.0f, true, {AD_SHOW, AD_REWARD_FAIL, AD_CLOSE}},
      {"rewarded, watched", true, 5.5f, true, {AD_SHOW, AD_REWARD_OK, AD_CLOSE}},
      {"interstitial, too early", false, 2.0f, false, {AD_SHOW}},
      {"interstitial, after the countdown", false, 5.5f, true, {AD_SHOW, AD_CLOSE}},
  };
  for (const Case& c : cases) {
    NetRig rig;
    rig.seconds(3);
    States heard;
    // The two calls signal success differently: showGift returns 0, showFull returns true.
    if (c.rewarded)
      ASSERT_EQ(rig.o.ads->showGift("InShop", rig.record(heard)), 0) << c.name;
    else
      ASSERT_TRUE(rig.o.ads->showFull(true, 5, "EndBattle", false, rig.record(heard))) << c.name;
    rig.seconds(c.pressAt);
    ASSERT_TRUE(rig.o.overlay->fullScreenShown()) << c.name;
    rig.o.overlay->pressClose();
    rig.seconds(0.2f);
    EXPECT_EQ(rig.o.overlay->fullScreenShown(), !c.closes) << c.name;
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

// The viewer standing in for a player closes with the X after the countdown, paid or not.
TEST(AdsOverlayViewer, TheWatchingViewerClosesARewardedAdThatDoesNotPay) {
  struct Case {
    const char* name;
    const char* settings;
    States heard;
  } cases[] = {
      {"pays", "{}", {AD_SHOW, AD_REWARD_OK, AD_CLOSE}},
      {"never pays", R"({"max": {"reward_completion": 0}, "admob": {"reward_completion": 0}})",
       {AD_SHOW, AD_REWARD_FAIL, AD_CLOSE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the second case the reward is switched off on both networks, so the outcome does not
    // depend on which of them serves the ad.
    NetRig rig(c.settings);
    rig.o.overlay->viewer = AdsOverlay::Viewer::WatchToEnd;
    rig.seconds(3);
    States heard;
    ASSERT_EQ(rig.o.ads->showGift("InShop", rig.record(heard)), 0);
    rig.seconds(0.5f);
    ASSERT_TRUE(rig.o.overlay->fullScreenShown());
    // Covers the 5 s countdown plus the extra time the viewer waits for a reward that may not
    // come, with half a second to spare.
    rig.seconds(5.0f + AdsOverlay::REWARD_WAIT_SEC + 0.5f);
    EXPECT_FALSE(rig.o.overlay->fullScreenShown());
    EXPECT_EQ(heard, c.heard);
  }
}

TEST(AdsOverlayViewer, TheGameStandsStillUnderAFullScreenAd) {
  NetRig rig;
  rig.seconds(3);
  ASSERT_TRUE(rig.o.ads->showFull(true, 5, "EndBattle", false, nullptr));
  rig.seconds(0.1f);
  // Taken shortly after the ad came up, once the game clock has stopped. seconds() still runs
  // frames from here on, but the scene's time must not move.
  const double before = rig.runner.scene().time().time;
  rig.seconds(2);
  EXPECT_DOUBLE_EQ(rig.runner.scene().time().time, before);
  // The viewer is changed only after the standstill was measured; from here the ad goes away by
  // itself, and game time must gain more than a second of the next six.
  rig.o.overlay->viewer = AdsOverlay::Viewer::CloseAtOnce;
  rig.seconds(6);
  EXPECT_FALSE(rig.o.overlay->fullScreenShown());
  EXPECT_GT(rig.runner.scene().time().time, before + 1.0);
  EXPECT_FLOAT_EQ(rig.runner.scene().time().timeScale, 1.0f);
}

TEST(AdsOverlayViewer, TheBannerStripCoversTheTopOnlyWhileLoaded) {
  NetRig rig;
  rig.seconds(0.1f);
  EXPECT_EQ(rig.o.overlay->topInsetPx(), 0.0f);
  rig.o.ads->showBanner(0, 0);
  rig.seconds(1.5f);
  EXPECT_FLOAT_EQ(rig.o.overlay->topInsetPx(), 75.0f);  // 50 dp on a 540-pixel-wide screen
  rig.o.ads->hideBanner(0);
  // Hiding must give the strip back within 6 frames, not at the next load.
  rig.seconds(0.1f);
  EXPECT_EQ(rig.o.overlay->topInsetPx(), 0.0f);
}

}  // namespace

namespace {

// The player's finger on the close button, through the same pointer the game reads.
TEST(AdsOverlayViewer, ATapOnTheCloseButtonClosesTheAd) {
  NetRig rig;
  rig.seconds(3);
  States heard;
  ASSERT_EQ(rig.o.ads->showGift("InShop", rig.record(heard)), 0);
  // Past the countdown, so the tap is expected to close an ad that has already paid.
  rig.seconds(6);
  const glm::vec2 closeButton{540.0f - 55.0f, 960.0f - 55.0f};  // top right, bottom-left origin
  // Pressed on the next frame and released two frames later, a full tap that fits in the 12 frames
  // run below.
  const int64_t f = rig.runner.frame() + 1;
  rig.runner.pressAt(f, closeButton);
  rig.runner.releaseAt(f + 2, closeButton);
  rig.seconds(0.2f);
  EXPECT_FALSE(rig.o.overlay->fullScreenShown());
  EXPECT_EQ(heard, (States{AD_SHOW, AD_REWARD_OK, AD_CLOSE}));
}

}  // namespace

namespace {

TEST(AdNetworkSettingsFile, OnlyARegularFileOfSensibleSizeIsReadAndARefusalIsOneLine) {
  storetest::TempDir dir;
  // Nothing ever writes to this FIFO, so a reader that simply opened it would wait forever.
  const auto fifo = dir.path() / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // One byte over 1 MiB (1048577 bytes), to be refused for its size alone.
  storetest::writeFile(dir.path() / "big.json", std::string((1u << 20) + 1, ' '));
  storetest::writeFile(dir.path() / "good.json", R"({"max":{}})");
  struct Case {
    std::string path;
    bool read;
  } cases[] = {{"/dev/zero", false}, {fifo.string(), false}, {(dir.path() / "big.json").string(), false},
               {(dir.path() / "good.json").string(), true}};
  for (const auto& c : cases) {
    // A new capture for each path, so the count of refusals covers this one read.
    pf::log::LogCapture cap;
    const auto text = readAdNetworkSettings(c.path);  // /dev/zero and a FIFO would never end
    EXPECT_EQ(text.has_value(), c.read) << c.path;
    EXPECT_EQ(cap.count("refused"), c.read ? 0u : 1u) << c.path;
  }
}

}  // namespace
