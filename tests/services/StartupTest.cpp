/*
 * Runs the real ServicesRoot against a local backend and checks what it does at which second after
 * launch. A test first puts stored values, a kept event or facade hooks in place, then calls
 * start() and moves game time with play(), while waitFor() lets real network answers in. The
 * facades and the store, clock and plugin are global, so the fixture sets them before a test and
 * clears them afterwards. The banner test at the end is plain arithmetic and needs none of this.
 */
#include "LocalServer.h"
#include "ServicesTestSupport.h"
#include "platform/StoreTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/native/NativePlugin.h"
#include "platform/native/RecordingPlugin.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "services/FIRhelper.h"
#include "services/KeepLog.h"
#include "services/LocalBackend.h"
#include "services/Lifecycle.h"
#include "services/ServicesRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct Startup : ::testing::Test {
  pf::MemoryStore store;
  pf::ManualClock clock{1'700'000'000'000};
  pf::RecordingPlugin plugin;
  storetest::TempDir dir;
  LocalBackend backend;
  std::unique_ptr<pf::Scene> scene = std::make_unique<pf::Scene>();
  std::unique_ptr<ServicesRoot> root;
  std::vector<int> frameRates;

  void SetUp() override {
    pf::setStore(&store);
    pf::setClock(&clock);
    pf::setNativePlugin(&plugin);
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
    // The flag is static and decides whether an open ad counts as the first, so a value left by an
    // earlier test would change the order checked below.
    MyAdsHelperBridge::isFirst = true;
    // The lambda holds this fixture's pointer, which is why TearDown clears it before the fixture
    // goes away.
    SDKManager::setTargetFrameRate = [this](int fps) { frameRates.push_back(fps); };
    ASSERT_GT(backend.start(), 0);
  }
  void TearDown() override {
    // The root was built on a reference to the scene, so it goes first, while the scene, store,
    // clock and plugin it may use while closing still exist. The global pointers to this fixture's
    // members are cleared last.
    root.reset();
    scene.reset();
    SDKManager::setTargetFrameRate = nullptr;
    MyAdsHelperBridge::hooks = {};
    GameRes::timeStartGame = 0;
    GameRes::duarationPlayLv = 0;
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
    pf::setNativePlugin(nullptr);
    pf::setClock(nullptr);
    pf::setStore(nullptr);
  }
  void start() {
    ServicesOptions o;
    o.dataDir = dir.path();
    o.backendAddress = backend.address();
    root = std::make_unique<ServicesRoot>(*scene, o);
  }
  // Game time moves in whole frames; network answers are waited for between frames.
  void play(float seconds) { svctest::playFrames(*scene, clock, seconds); }
  // These frames have zero length and leave the manual clock alone, so a slow answer does not use
  // up any of the seconds a test counts.
  bool waitFor(const std::function<bool()>& done) { return svctest::frameUntil(*scene, done); }
};

TEST_F(Startup, LoginAfterThreeSecondsKeptEventsAfterEightAndTheLaunchCounters) {
  ObjectLog old;
  old.logId = clock.nowMs() - 1000;
  // The path is joined without a slash, since address() already ends in one: the backend sees
  // /api/logLevel.
  old.url = backend.address() + "api/logLevel?gameid=1013";
  old.jsonData = R"({"level":2})";
  ASSERT_TRUE(keeplog::writeAtomic(dir / "log.dat", {old}));
  store.setInt("mem_gl_count_play", 4);
  store.setInt("cf_PFS_And_High", 60);
  start();
  // 29 frames of 0.1 s stop just short of the login at three seconds. The launch work is done by
  // then: the play counter has gone from 4 to 5, and the stored 60 was applied as frame rate
  // exactly once.
  play(2.9f);
  EXPECT_EQ(store.getInt("mem_gl_count_play", 0), 5);
  EXPECT_EQ(store.getInt("count_open_show_ads_open", 0), 1);
  EXPECT_EQ(frameRates, std::vector<int>{60});
  EXPECT_EQ(FIRhelper::statusInitFir, 1);
  EXPECT_TRUE(backend.records().empty());
  // Two more frames make 3.1 s, past the login time.
  play(0.2f);
  ASSERT_TRUE(waitFor([&] { return backend.records().size() == 1; }));
  EXPECT_EQ(backend.records()[0].path, "/api/login");
  // The confirmed login resends the kept event; the resend at the eighth second finds the list
  // empty or the one resend in flight, so it arrives once.
  play(5.0f);
  ASSERT_TRUE(waitFor([&] { return backend.records().size() >= 2; }));
  // Gives a second copy of the event time to arrive, which the exact count of two below would
  // reveal.
  play(1.0f);
  ASSERT_TRUE(waitFor([&] { return storetest::readFile(dir / "log.dat").empty(); }));
  ASSERT_EQ(backend.records().size(), 2u);
  EXPECT_EQ(backend.records()[1].path, "/api/logLevel");
  EXPECT_EQ(backend.records()[1].body, R"({"level":2})");

  // GameRes reports logged resource changes to the backend.
  GameRes::Gold(100);
  // Setting the balance to 100 sends nothing, so the third record is already this addition: 100
  // before, 100 + 25 = 125 after.
  GameRes::AddGold(25, "UpgradeATK", true, 0.0f);
  ASSERT_TRUE(waitFor([&] { return backend.records().size() == 3; }));
  EXPECT_EQ(backend.records()[2].path, "/api/logResource");
  EXPECT_NE(backend.records()[2].body.find(R"("valueBefore":100,"valueAfter":125,"dictionaryDetail":"UpgradeATK")"),
            std::string::npos);
}

TEST_F(Startup, LevelTimeIsCountedOnlyWhileALevelRuns) {
  start();
  play(1.0f);
  EXPECT_FLOAT_EQ(GameRes::duarationPlayLv, 0.0f);
  // A nonzero start time switches the counting on and zero switches it off; the total then stays
  // at 2 s and is not cleared. The tolerance allows for the rounding of twenty added frames of 0.1
  // s.
  GameRes::timeStartGame = clock.nowMs();
  play(2.0f);
  EXPECT_NEAR(GameRes::duarationPlayLv, 2.0f, 1e-3f);
  GameRes::timeStartGame = 0;
  play(1.0f);
  EXPECT_NEAR(GameRes::duarationPlayLv, 2.0f, 1e-3f);
}

TEST_F(Startup, PluginMessagesFromAnyThreadReachTheFacadeHooksOnTheMainLoop) {
  std::vector<std::string> seen;
  MyAdsHelperBridge::hooks.onResignActive = [&] { seen.push_back("resign"); };
  MyAdsHelperBridge::hooks.onBecomeActive = [&] { seen.push_back("active"); };
  MyAdsHelperBridge::hooks.waitStatusAdsCloseErr = [&] { seen.push_back("closeErr"); };
  MyAdsHelperBridge::hooks.showOpenAds = [&](bool first) { seen.push_back(first ? "open first" : "open"); };
  start();
  play(0.1f);
  std::thread native([] {
    pf::postNativeMessage("gameIsResignActive", "");
    pf::postNativeMessage("gameIsBecomeActive", "");
    pf::postNativeMessage("showOpenAds", "");
    pf::postNativeMessage("showOpenAds", "");
    pf::postNativeMessage("requestIDFACallBack", "x");
  });
  // After the join all five messages are posted, yet no hook has run: posting just queues them,
  // and the next frame delivers them in order. The list therefore needs no lock.
  native.join();
  EXPECT_TRUE(seen.empty());
  play(0.1f);
  EXPECT_EQ(seen, (std::vector<std::string>{"resign", "active", "open first", "open"}));
  // The close error is delayed: nothing new at 1.9 s of game time after the join, but it is there
  // at 2.2 s.
  play(1.8f);
  EXPECT_EQ(seen.size(), 4u);
  play(0.3f);
  EXPECT_EQ(seen.back(), "closeErr");
}

TEST_F(Startup, CachedPicturesAreNamedByADigestInsideTheDataFolder) {
  start();
  // The dots and slashes of the URL must not shape the path, so the parent has to be the data
  // folder itself.
  const std::string a = SDKManager::imageCachePath("https://cdn.example.com/../../etc/passwd");
  const std::string b = SDKManager::imageCachePath("https://cdn.example.com/icon.png");
  EXPECT_EQ(std::filesystem::path(a).parent_path(), dir.path());
  EXPECT_NE(a, b);
  // The name has a fixed length whatever the URL: 10 characters around a digest of 64, so 74.
  EXPECT_EQ(std::filesystem::path(a).filename().string().size(), std::string("image_.dat").size() + 64);
}

TEST(BannerRoom, TheHudMovesDownByTheNotchPlusEighty) {
  EXPECT_FLOAT_EQ(bannerHudOffset(960, 960), 80.0f);
  // The difference of the two heights is added to the fixed 80: 2400 - 2310 = 90, which gives 170.
  // Equal heights leave just 80.
  EXPECT_FLOAT_EQ(bannerHudOffset(2400, 2310), 170.0f);
}

}  // namespace
