// The facade's rules against adapters driven by hand: pacing, waterfalls, caps, watchdogs and
// the callers' reports.
#include "ads/AdsHelper.h"
#include "ads/AdsTestSupport.h"
#include "ads/FakeAdapter.h"
#include "platform/core/Log.h"
#include "platform/native/RecordingPlugin.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIButton.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

using States = std::vector<AD_State>;
using Calls = std::vector<std::string>;
namespace K = StoreKeys;

// Both helpers go through the shared preferences object, which in a rig writes to that rig's own
// in-memory store.
void setInt(std::string_view k, int v) { PlayerPrefsUtil::Instance().setInt(k, v); }
// The default of -99 stands for a key nobody has written, so a test can tell "nothing stored" from
// a stored 0.
int getInt(std::string_view k) { return PlayerPrefsUtil::Instance().getInt(k, -99); }

// A facade with adapters under ids 6 and 0 on a headless runner; the store is prepared first.
struct AdsRig {
  // The order matters: the fresh store is already in place, the two intervals are set to 0, then
  // prepare may override them, and only then is the facade created, so it finds the finished
  // settings.
  explicit AdsRig(const std::function<void()>& prepare = {}) {
    // The event list is static and outlives a rig, so it is emptied at both ends; otherwise
    // events() would count entries from an earlier case.
    FIRhelper::listWaitLog.clear();
    setInt(K::cf_fullDeltatime, 0);
    setInt(K::cf_giftDeltatime, 0);
    if (prepare) prepare();
    a6 = &adapter(6);
    a0 = &adapter(0);
    ads = &runner.scene().createObject("Ads").addComponent<AdsHelper>();
    // These are switched off before the first frame because many tests compare the whole call
    // list, and a load nobody asked for would break the comparison.
    ads->isFullLoadStart = ads->isGiftLoadStart = false;
    ads->isFullLoadWhenClose = ads->isGiftLoadWhenClose = false;
    ads->registerAdapter(6, a6);
    ads->registerAdapter(0, a0);
    runner.runFrames(1);
  }
  ~AdsRig() { FIRhelper::listWaitLog.clear(); }
  // Both adapters write into the same list, so it shows the order of calls across adapters as well
  // as within one.
  FakeAdapter& adapter(int id) {
    auto& a = runner.scene().createObject("Ad" + std::to_string(id)).addComponent<FakeAdapter>();
    a.adsType = id;
    a.calls = &calls;
    return a;
  }
  // The callback keeps a reference to the list, so the list must stay alive for as long as a
  // report can still arrive.
  AdCallBack record(States& into) {
    return [&into](AD_State s) { into.push_back(s); };
  }
  size_t events(const std::string& name) const {
    size_t n = 0;
    for (const QueueLogFir& e : FIRhelper::listWaitLog) n += e.nameevent == name;
    return n;
  }
  // Counts 60 frames to the second. The cast cuts off fractions, so 0.5 is added to round to the
  // nearest frame: 2.9 s gives 174 frames even if the float product falls just below 174.
  void seconds(float s) { runner.runFrames(static_cast<int64_t>(s * 60.0f + 0.5f)); }

  adstest::FreshStore fs;  // before the runner: the facade reads it while it lives
  pf::HeadlessRunner runner;
  Calls calls;
  FakeAdapter* a6 = nullptr;
  FakeAdapter* a0 = nullptr;
  AdsHelper* ads = nullptr;
};

// With N = 3 calls 1, 4 and 7 show and the two after each of them are refused; with N = 1 every
// call shows.
TEST(AdsHelper, EveryNthCallLetsTheFirstOneAfterALaunchThrough) {
  // N = 3 from the level intervals; level 5 lies in them, level 20 takes the default of 1.
  struct Case {
    int level;
    std::vector<bool> shown;
  } cases[] = {
      {5, {true, false, false, true, false, false, true}},
      {20, {true, true, true}},
  };
  for (const Case& c : cases) {
    AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::cf_fullNumover, "1,10,3"); });
    std::vector<bool> shown;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // Showing uses up the fake's ad, so it is made ready before each call; a refusal can then
      // come only from the counter.
      rig.a6->fullReady = true;
      shown.push_back(rig.ads->showFull(false, c.level, "EndBattle", true, nullptr));
      // Without the close the next call would be refused because an ad is still on screen, which
      // would hide what the counter does.
      if (shown.back()) rig.a6->full(AD_CLOSE);
    }
    EXPECT_EQ(shown, c.shown) << "level " << c.level;
  }
}

TEST(AdsHelper, PreloadComesOnTheCallBeforeTheOneThatShows) {
  // No level intervals are stored here, so N = 3 comes from the default value.
  AdsRig rig([] { setInt(K::cf_fulldefaultnumover, 3); });
  rig.a6->fullReady = true;
  ASSERT_TRUE(rig.ads->showFull(false, 5, "EndBattle", true, nullptr));  // counter 100 -> 0
  rig.a6->full(AD_CLOSE);
  std::vector<States> heard(3);
  for (States& h : heard) {
    rig.ads->loadFull4ThisTurn(false, 5, true, rig.record(h));
    // The adapter always answers with success, so a failure in the lists can only come from the
    // facade refusing the request itself.
    rig.a6->fullLoad(AD_LOAD_OK);
    rig.ads->showFull(false, 5, "EndBattle", true, nullptr);  // 1, 2, 3
  }
  EXPECT_EQ(heard[0], States{AD_LOAD_FAIL});  // counter 0: 0 + 1 < 3
  EXPECT_EQ(heard[1], States{AD_LOAD_FAIL});  // counter 1
  EXPECT_EQ(heard[2], States{AD_LOAD_OK});    // counter 2: the next call shows
}

// Each row is one call to showFull under one limit. The splash rows show that this path passes the
// level, interval and cap checks, while a show still lowers a cap that is above 0.
TEST(AdsHelper, IntervalCapsLevelAndTheSplashPath) {
  struct Case {
    const char* name;
    bool isSplash;
    int level;
    int capLeft;
    bool justShown;  // an interstitial began a moment ago (interval 30 s)
    bool shows;
    int capAfter;
  } cases[] = {
      {"plain", false, 5, 10, false, true, 9},
      {"within interval", false, 5, 10, true, false, 10},
      {"below first level", false, 1, 10, false, false, 10},
      {"cap used", false, 5, 0, false, false, 0},
      {"splash ignores level", true, 0, 10, false, true, 9},
      {"splash ignores interval", true, 5, 10, true, true, 9},
      {"splash ignores cap", true, 5, 0, false, true, 0},
  };
  for (const Case& c : cases) {
    AdsRig rig([&] {
      setInt(K::cf_fullDeltatime, 30000);
      // The warm-up show below takes one from the cap, so one more is stored: for capLeft 10 the
      // store holds 11, and 10 are left when the tested call comes.
      setInt(K::mem_ads_count_showFull, c.capLeft + (c.justShown ? 1 : 0));
      // The same moment the runner's clock starts at. With today's date stored the facade keeps
      // the prepared count; any earlier date would make it start again from the full cap.
      const std::time_t t = 1'700'000'000;
      std::tm tm{};
      localtime_r(&t, &tm);
      setInt(K::mem_ads_year_showGift, tm.tm_year + 1900);  // today: no reset
      setInt(K::mem_ads_month_showGift, tm.tm_mon + 1);
      setInt(K::mem_ads_day_showGift, tm.tm_mday);
    });
    if (c.justShown) {
      rig.a6->fullReady = true;
      ASSERT_TRUE(rig.ads->showFull(false, 5, "EndBattle", false, nullptr)) << c.name;
      rig.a6->full(AD_CLOSE);
      // One second is far inside the 30 s interval, so the next plain call has to be refused.
      rig.seconds(1);
    }
    // Drops the calls of the warm-up show, so that a preload found below belongs to the tested
    // call.
    rig.calls.clear();
    rig.a6->fullReady = true;
    EXPECT_EQ(rig.ads->showFull(c.isSplash, c.level, "EndBattle", false, nullptr), c.shows) << c.name;
    // In the row "splash ignores cap" the ad shows with nothing left and the count stays at 0
    // instead of going negative.
    EXPECT_EQ(rig.ads->fullShowsLeftToday(), c.capAfter) << c.name;
    // The stored count has to match the one in memory, or a restart on the same day would bring
    // back a different cap.
    EXPECT_EQ(getInt(K::mem_ads_count_showFull), c.capAfter) << c.name;
    if (std::string(c.name) == "within interval") {  // refused by the interval: a preload instead
      EXPECT_NE(std::find(rig.calls.begin(), rig.calls.end(), "6:loadFull"), rig.calls.end());
    }
  }
}

TEST(AdsHelper, CapsAtZeroRefuseEveryRequest) {
  AdsRig rig([] {
    setInt(K::cf_fullTotalOfday, 0);
    setInt(K::cf_giftTotalOfday, 0);
  });
  States full, gift;
  rig.ads->loadFull4ThisTurn(false, 5, false, rig.record(full));
  rig.ads->loadGift4ThisTurn(rig.record(gift));
  EXPECT_EQ(full, States{AD_LOAD_FAIL});
  EXPECT_TRUE(gift.empty());  // a used rewarded cap is silent
  rig.a6->giftReady = true;
  // -1 is the answer for a used cap. It comes although the adapter holds an ad, so the cap is
  // checked first.
  EXPECT_EQ(rig.ads->showGift("InShop", nullptr), -1);
  // Covers loads and shows. The fake's getGiftLoaded leaves no entry, so a question about rewarded
  // readiness would not be seen here.
  EXPECT_TRUE(rig.calls.empty());
}

// One stored date, under the rewarded keys, governs both counters. It has to be compared by year,
// then month, then day: "last month, later day" would be missed if the day were compared alone.
TEST(AdsHelper, DailyCountersResetOnALaterDayOnly) {
  // This falls in the middle of November in every time zone, so the days and months one before and
  // one after are still real dates.
  const std::time_t t = 1'700'000'000;  // the runner's clock
  std::tm now{};
  localtime_r(&t, &now);
  const int y = now.tm_year + 1900, m = now.tm_mon + 1, d = now.tm_mday;
  struct Case {
    const char* name;
    int y, m, d;
    bool reset;
  } cases[] = {
      {"never stored", 0, 0, 0, true},
      {"yesterday", y, m, d - 1, true},
      {"last month, later day", y, m - 1, d + 1, true},
      {"last year, later month", y - 1, m + 1, 1, true},
      {"today", y, m, d, false},
      {"tomorrow (clock moved back)", y, m, d + 1, false},
      {"next year", y + 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    AdsRig rig([&] {
      setInt(K::mem_ads_count_showFull, 3);
      setInt(K::mem_ads_count_showGift, 4);
      setInt(K::mem_ads_year_showGift, c.y);
      setInt(K::mem_ads_month_showGift, c.m);
      setInt(K::mem_ads_day_showGift, c.d);
    });
    // 200 is the default daily cap, which a reset puts back; without a reset the stored 3 and 4
    // are kept.
    EXPECT_EQ(rig.ads->fullShowsLeftToday(), c.reset ? 200 : 3) << c.name;
    EXPECT_EQ(rig.ads->giftShowsLeftToday(), c.reset ? 200 : 4) << c.name;
    // A reset also stores the new day, so that another start on the same day keeps the counters.
    if (c.reset) {
      EXPECT_EQ(getInt(K::mem_ads_day_showGift), d) << c.name;
    }
  }
}

// The circle list moves its starting point on after each show, while the re list is asked only
// when the whole circle has nothing.
TEST(AdsHelper, CircleWaterfallRotatesAndTheReListIsTheFallback) {
  AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::cf_step_full, "cir:6,0#re:0"); });
  rig.a6->fullReady = rig.a0->fullReady = true;
  ASSERT_TRUE(rig.ads->showFull(true, 5, "EndBattle", false, nullptr));
  rig.a6->full(AD_CLOSE);
  ASSERT_TRUE(rig.ads->showFull(true, 5, "EndBattle", false, nullptr));
  rig.a0->full(AD_CLOSE);
  // The second show begins at 0 without asking 6 first, which proves the rotation.
  EXPECT_EQ(rig.calls, (Calls{"6:ready?", "6:showFull", "0:ready?", "0:showFull"}));

  // Neither ready: both circle adapters are told to load, then 0 is asked again from re.
  rig.calls.clear();
  EXPECT_FALSE(rig.ads->showFull(true, 5, "EndBattle", false, nullptr));
  const Calls want{"6:ready?", "6:loadFull", "0:ready?", "0:loadFull", "0:ready?"};
  // Has to be an ASSERT: the next check builds a range of five calls, which would run past the end
  // of a shorter list.
  ASSERT_GE(rig.calls.size(), want.size());
  // Only the first five calls are fixed; whatever the facade asks for after the failed show is
  // left open.
  EXPECT_EQ(Calls(rig.calls.begin(), rig.calls.begin() + 5), want);
}

TEST(AdsHelper, PreloadWalkEndsOnTheFirstAdOrReportsFailureAtTheEnd) {
  AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::cf_step_full, "cir:6,0#re:0"); });
  States heard;
  rig.ads->loadFull4ThisTurn(false, 5, false, rig.record(heard));
  // Each answer goes to the request the fake holds at that moment, and a failure makes the facade
  // ask the next adapter before the call returns.
  rig.a6->fullLoad(AD_LOAD_FAIL);
  rig.a0->fullLoad(AD_LOAD_FAIL);
  EXPECT_TRUE(heard.empty());  // the re list is still to come
  rig.a0->fullLoad(AD_LOAD_FAIL);
  EXPECT_EQ(heard, States{AD_LOAD_FAIL});
  EXPECT_EQ(rig.calls, (Calls{"6:loadFull", "0:loadFull", "0:loadFull"}));

  heard.clear();
  rig.ads->loadFull4ThisTurn(false, 5, false, rig.record(heard));
  // Which adapter the second walk starts with is not fixed here, so the answer is given by
  // whichever one was asked last.
  rig.calls.back() == "6:loadFull" ? rig.a6->fullLoad(AD_LOAD_OK) : rig.a0->fullLoad(AD_LOAD_OK);
  EXPECT_EQ(heard, States{AD_LOAD_OK});
}

// A caller whose request is replaced is told so with a failure, for loads as well as rewarded
// shows, and is not left waiting.
TEST(AdsHelper, ReplacedCallersHearTheEndOfWhatTheyAskedFor) {
  AdsRig rig;
  States first, second;
  rig.ads->loadFull4ThisTurn(false, 5, false, rig.record(first));
  rig.ads->loadFull4ThisTurn(false, 5, false, rig.record(second));
  EXPECT_EQ(first, States{AD_LOAD_FAIL});

  // A second rewarded show within 10 s goes ahead; the first caller is told its show failed
  // and hears nothing of the old ad afterwards, the new caller nothing of it either.
  first.clear();
  second.clear();
  rig.a6->giftReady = true;
  ASSERT_EQ(rig.ads->showGift("InShop", rig.record(first)), 0);
  // The second show overwrites the fake's stored callback, so the old one is copied to play the
  // first ad's late events afterwards.
  AdCallBack oldShow = rig.a6->cbGiftShow;
  rig.seconds(2);
  rig.a6->giftReady = true;
  ASSERT_EQ(rig.ads->showGift("InShop", rig.record(second)), 0);
  EXPECT_EQ(first, States{AD_SHOW_FAIL});
  oldShow(AD_REWARD_OK);
  oldShow(AD_CLOSE);
  EXPECT_EQ(first, States{AD_SHOW_FAIL});
  EXPECT_TRUE(second.empty());
  // The old ad's reward came after its show was given up, so it must not be counted as paid.
  EXPECT_EQ(rig.ads->rewardsPaidCount(), 0);
  EXPECT_TRUE(rig.ads->adsShowing());  // the old ad's close does not end the new show
}

TEST(AdsHelper, ASecondInterstitialIsRefusedWhileOneIsOnScreen) {
  AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::cf_step_full, "cir:6,0#re:0"); });
  States first, second;
  // Adapter 0 is ready as well, so the refusal cannot come from a lack of ads.
  rig.a6->fullReady = rig.a0->fullReady = true;
  ASSERT_TRUE(rig.ads->showFull(true, 5, "DieOnRoad", false, rig.record(first)));
  EXPECT_FALSE(rig.ads->showFull(true, 5, "EndBattle", false, rig.record(second)));
  rig.a6->full(AD_CLOSE);
  EXPECT_EQ(first, States{AD_CLOSE});
  // The refused caller gets no report; the returned false is its only answer.
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(rig.ads->showFull(true, 5, "EndBattle", false, rig.record(second)));
}

// No callback arrives between the two shows, so the running flag stays set. The rows at 9.5 s and
// 10.5 s sit on either side of the limit; -3 means refused because a show is still running.
TEST(AdsHelper, RewardedStillFlaggedRunningGoesAheadForTenSecondsOnly) {
  struct Case {
    float after;
    int result;
  } cases[] = {{1.0f, 0}, {9.5f, 0}, {10.5f, -3}, {60.0f, -3}};
  for (const Case& c : cases) {
    AdsRig rig;
    rig.a6->giftReady = true;
    ASSERT_EQ(rig.ads->showGift("InShop", nullptr), 0);
    rig.seconds(c.after);
    rig.a6->giftReady = true;
    EXPECT_EQ(rig.ads->showGift("InShop", nullptr), c.result) << c.after;
    if (c.result == -3) {  // a close clears the flag
      rig.a6->gift(AD_CLOSE);
      rig.a6->giftReady = true;
      EXPECT_EQ(rig.ads->showGift("InShop", nullptr), 0);
    }
  }
}

// The watchdog fires after 3 s of game time: 2.9 s is still quiet and 0.2 s more brings the
// report. It does not end the show, so the real close is passed on when it comes.
TEST(AdsHelper, AMissedCallbackIsReportedOnGameTimeAndALateCloseStillArrives) {
  AdsRig rig;
  States heard;
  rig.a6->fullReady = true;
  ASSERT_TRUE(rig.ads->showFull(true, 5, "EndBattle", false, rig.record(heard)));
  rig.runner.scene().time().timeScale = 0.0f;  // paused: game time stands still
  // Longer than the watchdog's 3 s, so a timer that went on during a pause would already have
  // reported.
  rig.seconds(5);
  EXPECT_TRUE(heard.empty());
  rig.runner.scene().time().timeScale = 1.0f;
  rig.seconds(2.9f);
  EXPECT_TRUE(heard.empty());
  rig.seconds(0.2f);
  EXPECT_EQ(heard, States{AD_SHOW_MISS_CB});
  rig.a6->full(AD_CLOSE);
  EXPECT_EQ(heard, (States{AD_SHOW_MISS_CB, AD_CLOSE}));

  // A rewarded ad that is closed in time hears no watchdog.
  States gift;
  rig.a6->giftReady = true;
  ASSERT_EQ(rig.ads->showGift("InShop", rig.record(gift)), 0);
  rig.a6->gift(AD_SHOW);
  rig.a6->gift(AD_REWARD_OK);
  rig.a6->gift(AD_CLOSE);
  // Runs past the 3 s limit to show that the close has stopped the watchdog.
  rig.seconds(4);
  EXPECT_EQ(gift, (States{AD_SHOW, AD_REWARD_OK, AD_CLOSE}));
  EXPECT_EQ(rig.ads->rewardsPaidCount(), 1);
  // The interstitial and the rewarded ad; the missed callback does not take the first one out of
  // the count.
  EXPECT_EQ(rig.ads->adsShownCount(), 2);
}

// A rewarded show is worth 3 points and an interstitial 2, logged in steps of 5. Three rewarded
// ads give 9, five interstitials bring it to 19, and one more makes 21.
TEST(AdsHelper, ValuePointsLogTheirStepOnce) {
  AdsRig rig;
  for (int i = 0; i < 3; ++i) {
    rig.a6->giftReady = true;
    ASSERT_EQ(rig.ads->showGift("InShop", nullptr), 0);
    rig.a6->gift(AD_CLOSE);
  }
  for (int i = 0; i < 5; ++i) {
    rig.a6->fullReady = true;
    ASSERT_TRUE(rig.ads->showFull(true, 5, "EndBattle", false, nullptr));
    rig.a6->full(AD_CLOSE);
  }
  // The total passes 15, 17 and 19, all within step 15, yet the event is queued once, because the
  // last logged step is stored and compared.
  EXPECT_EQ(rig.events("SR_015"), 1u);  // p = 19
  EXPECT_EQ(getInt(K::point_last_log_vipads), 15);
  rig.a6->fullReady = true;
  ASSERT_TRUE(rig.ads->showFull(true, 5, "EndBattle", false, nullptr));
  EXPECT_EQ(rig.events("SR_020"), 1u);  // p = 21
  EXPECT_EQ(rig.events("SR_015"), 1u);
}

TEST(AdsHelper, TheAdFreeWindowStopsInterstitialsAndBannersNotRewardedAds) {
  AdsRig rig;
  rig.ads->setStartTimeNoAds();
  ASSERT_TRUE(rig.ads->isNoAdsTime());
  States heard;
  // The first argument selects the splash path, which passes the other limits but not this window.
  rig.ads->loadFull4ThisTurn(true, 5, false, rig.record(heard));
  EXPECT_EQ(heard, States{AD_LOAD_FAIL});
  rig.a6->fullReady = rig.a6->giftReady = true;
  EXPECT_FALSE(rig.ads->showFull(true, 5, "EndBattle", false, nullptr));
  rig.ads->showBanner(0, 0);
  EXPECT_FALSE(rig.ads->bannerWanted());
  EXPECT_EQ(rig.ads->showGift("InShop", nullptr), 0);
  // Moves the clock on by 241 minutes without running a frame; the window is measured against the
  // clock and has ended by then.
  rig.runner.clock().advance(241LL * 60'000);
  EXPECT_FALSE(rig.ads->isNoAdsTime());
}

// Only the adapter in the re list holds a rewarded ad, so the answer depends on the flag alone.
TEST(AdsHelper, ReadinessAsksTheReListWhenToldTo) {
  AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::cf_step_gift, "cir:6#re:0"); });
  rig.a0->giftReady = true;
  EXPECT_FALSE(rig.ads->isGift4Show(false));
  EXPECT_TRUE(rig.ads->isGift4Show(true));
  rig.a0->fullReady = true;
  EXPECT_TRUE(rig.ads->isFull4Show(false, true));
}

TEST(AdsHelper, UnknownRegistryIdsAreSkipped) {
  AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::cf_step_gift, "cir:9,6,9#re:5"); });
  rig.a6->giftReady = true;
  EXPECT_EQ(rig.ads->showGift("InShop", nullptr), 0);
  rig.a6->gift(AD_CLOSE);
  // -2 means that no adapter in either list had an ad, as opposed to -1 for a used cap and -3 for
  // a show still running.
  EXPECT_EQ(rig.ads->showGift("InShop", nullptr), -2);
}

// The phone's country is looked up first, then "default". With neither in the map the current
// rules stay, so the cap is still 200 and nothing is written to the store.
TEST(AdsHelper, RegionSelectionFallsBackToDefaultAndWritesItsRules) {
  adstest::Phone phone;
  struct Case {
    const char* country;
    std::vector<const char*> regions;
    int wantTotal;
  } cases[] = {{"vn", {"default", "vn"}, 7}, {"fr", {"default", "vn"}, 5}, {"fr", {"vn"}, 200}};
  for (const Case& c : cases) {
    AdsRig rig;
    // The device pointer refers to this object, so the change is seen at once; the facade reads
    // the country when the region rules are set.
    phone.info.countryCode = c.country;
    std::map<std::string, ObjectAdsCf> regions;
    for (const char* r : c.regions) {
      ObjectAdsCf cf;
      cf.fullTotalOfday = std::string(r) == "vn" ? 7 : 5;
      regions.insert_or_assign(r, cf);
    }
    rig.ads->setRegionConfigs(regions);
    EXPECT_EQ(rig.ads->config().fullTotalOfday, c.wantTotal) << c.country;
    EXPECT_EQ(getInt(K::cf_fullTotalOfday), c.wantTotal == 200 ? -99 : c.wantTotal) << c.country;
  }
}

TEST(AdsHelper, StoredThreadSettingsOtherThanTheQueueAreIgnored) {
  // Has to exist before the rig, since the message is logged while the facade starts up.
  pf::log::LogCapture log;
  AdsRig rig([] { setInt(K::cf_use_vessa_main_cb, 0); });
  EXPECT_TRUE(log.contains("mysdk: cf_use_vessa_main_cb=0 ignored"));
}

TEST(AdsHelperBanner, AFailingBannerIsRetriedByTheRefreshLoop) {
  AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::cf_step_banner, "cir:6"); });
  rig.ads->showBanner(0, 0);
  ASSERT_EQ(rig.calls, Calls{"6:showBanner"});
  rig.a6->banner(AD_LOAD_FAIL);
  // The fake passes the failure only to the callback it holds, so the test sends the facade's own
  // notice by hand.
  rig.ads->onBannerLoadFail(6);
  EXPECT_EQ(rig.events("ErrShowBanner"), 1u);
  // Ends just before the refresh pass at 40 s, so exactly one retry, the one at 20 s, has been
  // made.
  rig.seconds(39.9f);
  EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "6:showBanner"), 2);
}

TEST(AdsHelperBanner, ALoadedBannerIsReplacedAfterAMinute) {
  AdsRig rig;
  rig.ads->showBanner(0, 0);
  rig.seconds(5);
  rig.a6->banner(AD_LOAD_OK);
  rig.ads->onBannerLoadOk(6);
  rig.seconds(56);  // passes at 20, 40, 60: none more than 60 s after the load
  EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "6:destroyBanner"), 0);
  // Takes in the pass at 80 s, about 75 s after the load, which destroys the old banner and asks
  // for a new one.
  rig.seconds(20);
  EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "6:destroyBanner"), 1);
  EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "6:showBanner"), 2);
}

TEST(AdsHelperBanner, OldPhonesShowNoBanner) {
  pf::DeviceInfo old;
  old.androidApiLevel = -1;
  // The phone is set before the rig is built, so the facade sees the old device from its first
  // frame.
  adstest::Phone phone(old);
  AdsRig rig;
  rig.ads->showBanner(0, 0);
  EXPECT_FALSE(rig.ads->bannerWanted());
  EXPECT_TRUE(rig.calls.empty());
}

TEST(AdsHelperNative, TheNativeAdComesFromTheDirectNetworkOnce) {
  AdsRig rig;
  rig.ads->showNative({10, 20, 300, 250});
  EXPECT_EQ(rig.calls, Calls{"0:showNative"});
  // The callback is called directly. The failure must not lead to a second request, because the
  // native ad has no other network to turn to.
  rig.a0->cbNative(AD_LOAD_FAIL);  // nothing left to try
  EXPECT_EQ(rig.calls, Calls{"0:showNative"});
  rig.ads->hideNative();
  EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "0:hideNative"), 1);
}

TEST(AdsHelperAppOpen, TheFirstPlugInRequestTakesTheSplashPath) {
  AdsRig rig([] {
    setInt(K::cf_count_open_show_ads_open, 1);
    setInt(K::count_open_show_ads_open, 2);
    setInt(K::cf_open_ad_level_show, 0);
    setInt(K::cf_fullDeltatime, 30000);
  });
  rig.a6->fullReady = true;
  rig.ads->showOpenAds();  // splash: no interval
  // The shown count is checked because it tells whether the request really led to a show.
  EXPECT_EQ(rig.ads->adsShownCount(), 1);
  rig.a6->full(AD_CLOSE);
  // An ad is ready again, so only the interval can hold the second request back.
  rig.a6->fullReady = true;
  rig.ads->showOpenAds();  // not the first: the 30 s interval holds it back
  EXPECT_EQ(rig.ads->adsShownCount(), 1);
}

TEST(AdsHelperHouseBanner, TheStoredTextNamesPictureAndLink) {
  // Empty pieces between the semicolons are skipped: the first piece with text is the picture, the
  // second the link, and the "z" after them is ignored.
  AdsRig rig([] { PlayerPrefsUtil::Instance().setString(K::key_my_banner, ";pic.png;;https://x/y;z"); });
  EXPECT_EQ(rig.ads->houseBannerImage(), "pic.png");
  EXPECT_EQ(rig.ads->houseBannerLink(), "https://x/y");
}

}  // namespace

namespace {

// Only the https link reaches the plug-in; for the javascript and file links the click must leave
// no call at all.
TEST(AdsHelperHouseBanner, AClickOpensTheLinkOnlyWhenItIsSafe) {
  struct Case {
    const char* stored;
    std::vector<std::string> opened;
  } cases[] = {{"https://cdn.example.com/b.png;https://example.com/house", {"openUrl https://example.com/house"}},
               {"https://cdn.example.com/b.png;javascript:alert(1)", {}},
               {"https://cdn.example.com/b.png;file:///etc/passwd", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    pf::RecordingPlugin plugin;
    // The plug-in is held by pointer, so the inner block ends the rig first, and the pointer is
    // cleared before the plug-in goes out of scope.
    pf::setNativePlugin(&plugin);
    {
      AdsRig rig([&] { PlayerPrefsUtil::Instance().setString(K::key_my_banner, c.stored); });
      auto& button = rig.runner.scene().createObject("HouseBanner").addComponent<pf::UIButton>();
      rig.ads->showMyBanner(button);
      EXPECT_FALSE(button.interactable);  // until its picture has arrived
      // click() runs the handler even though the button is not interactable yet, so the test need
      // not wait for a picture.
      button.click();
      EXPECT_EQ(plugin.calls, c.opened);
    }
    pf::setNativePlugin(nullptr);
  }
}

}  // namespace
