// The play session as each front end describes it: every hook between the game, the ads and
// the services is filled while a session lives and empty once it has gone; the window applies
// the target frame rate and sends its comings and goings through the plug-in's messages; the
// browser tab's arguments reach its services.
#include "app/LevelSession.h"
#include "app/PlaySession.h"
#include "app/ScopedEnv.h"
#include "app/web/WebArgs.h"
#include "ads/AdsHelper.h"
#include "crowd/EndGameBattle.h"
#include "crowd/Haptics.h"
#include "crowd/FinalBonusCtr.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerStats.h"
#include "progression/StoreKeys.h"
#include "services/FIRhelper.h"
#include "services/GameHelper.h"
#include "services/Lifecycle.h"
#include "services/RemoteConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks that a session wires up the program's hooks and takes the wiring away again. A table of
// named probes is read twice for each way of starting a session: after some frames, when each
// required hook must be filled, and after the session's block has closed, when the class-wide ones
// must be empty. The fixture lends the sessions an in-memory store and a temporary directory. Two
// further tests cover the parsing of the browser tab's arguments, and a hidden window's frame rate
// and pause messages.
struct Hook {
  std::string name;
  // Evaluated at the moment of the call, not when the table is built, so the same entry can be
  // asked during a session and again after it.
  std::function<bool()> filled;
  bool classWide = true;  // false: held by a scene object, gone with it
};

// The name is the argument's text exactly as written, parentheses included, and the exemption sets
// below match on that text. The lambda captures nothing, so the expression must be reachable
// without locals.
#define CLASS_HOOK(expr) Hook{#expr, [] { return static_cast<bool>(expr); }, true}
// Adjacent string literals join, so coinDisplay is named "PlayerStats::links.coinDisplay".
// Instance is tested first: with no PlayerStats alive the link counts as empty instead of being
// read through a null pointer.
#define STATS_LINK(field) \
  Hook{"PlayerStats::links." #field, [] { return PlayerStats::Instance && static_cast<bool>(PlayerStats::Instance->links.field); }, false}

// Every hook the game, ads and services leave for the assembly.
std::vector<Hook> allHooks() {
  // Both checks walk this list, so a hook that is not entered here is tested neither for being
  // filled nor for being cleared.
  return {
      CLASS_HOOK(UIController::hooks.getGamePromo),
      CLASS_HOOK(UIController::hooks.loadIcon),
      CLASS_HOOK(UIController::hooks.onClickPromoGame),
      CLASS_HOOK(UIController::hooks.appReview),
      CLASS_HOOK(UIController::hooks.rate),
      CLASS_HOOK(AdsHelper::hooks.logAds),
      CLASS_HOOK(haptics::device),
      CLASS_HOOK(UIController::hooks.trackEvent),
      CLASS_HOOK(GameRes::hooks.requestIDFA),
      CLASS_HOOK(GameRes::hooks.logResource),
      CLASS_HOOK(GameRes::hooks.runDelayed),
      CLASS_HOOK(MyAdsHelperBridge::hooks.showOpenAds),
      CLASS_HOOK(MyAdsHelperBridge::hooks.onResignActive),
      CLASS_HOOK(MyAdsHelperBridge::hooks.onBecomeActive),
      CLASS_HOOK(MyAdsHelperBridge::hooks.waitStatusAdsCloseErr),
      CLASS_HOOK(EndGameBattle::hooks.logLevel),
      CLASS_HOOK(FinalBonusCtr::hooks.logLevel),
      CLASS_HOOK(LevelController::hooks.countNeutralAllies),
      CLASS_HOOK(LevelController::hooks.displayEnvironment),
      CLASS_HOOK(LevelController::hooks.logEvent),
      CLASS_HOOK(remoteConfigHooks().adRegions),
      CLASS_HOOK(remoteConfigHooks().configAppOpenAd),
      CLASS_HOOK(remoteConfigHooks().changeCfUseVessaMainCB),
      CLASS_HOOK(remoteConfigHooks().changeFrameRate),
      CLASS_HOOK(remoteConfigHooks().parInfoArmy),
      CLASS_HOOK(remoteConfigHooks().parLevelMaps),
      CLASS_HOOK(remoteConfigHooks().showUpdate),
      CLASS_HOOK(remoteConfigHooks().countryCode),
      CLASS_HOOK(SDKManager::setTargetFrameRate),
      CLASS_HOOK(SDKManager::pumpServices),
      CLASS_HOOK(GameHelper::configWithRegion),
      CLASS_HOOK(FIRhelper::fetchRemoteConfig),
      CLASS_HOOK(FIRhelper::readUpdatePrompt),
      STATS_LINK(equipOnMainChar),
      STATS_LINK(playSound),
      STATS_LINK(logEvent),
      STATS_LINK(trackEvent),
      STATS_LINK(showGift),
      STATS_LINK(restartUpgradeFx),
      STATS_LINK(display),
      STATS_LINK(coinDisplay),
  };
}

// Hooks a session may still leave empty, each with why. Shorten it as the links are made.
const std::set<std::string>& mayBeEmpty() {
  // Entries must equal the text made by the macros, character for character. A misspelt one
  // exempts nothing, and its hook is then reported as empty.
  static const std::set<std::string> names = {
      // Optional by design: unset counts the piece's AllyStatus components.
      "LevelController::hooks.countNeutralAllies",
      // The facade's second watchdog, which nothing arms (it never fires); left out.
      "MyAdsHelperBridge::hooks.onResignActive",
      "MyAdsHelperBridge::hooks.onBecomeActive",
      "MyAdsHelperBridge::hooks.waitStatusAdsCloseErr",
      // The HUD's coin counter follows every change of the balance itself.
      "PlayerStats::links.coinDisplay",
  };
  return names;
}

// Only a window has a frame rate to set.
const std::set<std::string> kWindowOnly = {"SDKManager::setTargetFrameRate"};

struct PlaySessionTest : ::testing::Test {
  pf::MemoryStore store;
  std::filesystem::path dir;
  void SetUp() override {
    // Only a pointer is handed over, so the store has to stay alive until TearDown takes it back.
    pf::setStore(&store);
    std::random_device rd;
    // The random suffix keeps test processes running side by side out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("stampede_session_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // Members are destroyed after TearDown, so the global pointer is cleared while the store still
    // exists.
    pf::setStore(nullptr);
    // With an error code remove_all does not throw, so a directory that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Works on a copy, so the mode's own description stays as its front end gave it apart from these
  // two fields. The tab's description asks for the browser's store, which is replaced here by the
  // installed one.
  app::PlaySessionDef local(app::PlaySessionDef def) const {
    def.store = app::StoreSource::Installed;
    def.dataDir = dir.string();
    return def;
  }
  static void expectEveryHook(bool windowed, const std::string& mode) {
    for (const Hook& h : allHooks()) {
      // Skipped, not required to be empty: a window-less session may fill this hook or leave it.
      if (!windowed && kWindowOnly.count(h.name)) continue;
      if (mayBeEmpty().count(h.name)) {
        // An exempt hook that turns out filled is only printed as a hint and does not fail the
        // test.
        if (h.filled()) std::printf("%s: %s is filled now; it can leave the list of hooks that may be empty\n", mode.c_str(), h.name.c_str());
        continue;
      }
      EXPECT_TRUE(h.filled()) << mode << ": " << h.name << " is empty while the session lives";
    }
  }
  // The exemptions are not consulted here: a hook that may stay empty during a session must still
  // be empty after it, and so must the window-only one.
  static void expectNoHookLeft(const std::string& mode) {
    for (const Hook& h : allHooks()) {
      if (!h.classWide) continue;
      EXPECT_FALSE(h.filled()) << mode << ": " << h.name << " outlived the session";
    }
  }
};

// The descriptions the front ends give, built window-less.
TEST_F(PlaySessionTest, EveryHookIsFilledWhileTheSessionLivesAndClearedAfter) {
  const char* webArgv[] = {"stampede", "--width", "390", "--height", "844", "--bot", "--seed", "4",
                           "--backend", "http://127.0.0.1:9/"};
  struct Mode {
    std::string name;
    app::PlaySessionDef def;
    bool campaign = false;
  };
  const std::vector<Mode> modes = {
      {"headless frames", {.player = app::Player::Automatic, .clock = {.fixedStepSec = 1.0f / 60.0f, .seed = 3}}},
      {"campaign",
       {.player = app::Player::Automatic,
        .clock = {.fixedStepSec = 1.0f / 60.0f, .seed = 5, .startMs = 1'750'000'000'000},
        .network = {.backend = "http://127.0.0.1:9/"}},
       true},
      {"browser tab", app::parseWebArgs(10, webArgv).session},
  };
  for (const Mode& m : modes) {
    {
      // The inner block ends the session's life before the hooks are read again below it.
      app::PlaySession session(local(m.def));
      ASSERT_TRUE(session.isOpen()) << m.name;
      if (m.campaign) {
        // The level lives only inside this branch, so the hooks are checked after it has gone but
        // with the session still open. Links that vanished along with the level would show up
        // here.
        app::LevelSession level(session.headless(), session.game());
        session.headless().runFrames(30);
      } else {
        session.headless().runFrames(30);
      }
      expectEveryHook(false, m.name);
    }
    expectNoHookLeft(m.name);
  }
}

TEST(WebArgs, TheTabsQueryBecomesItsSessionAndOnlySafeAddressesAreTaken) {
  const char* argv[] = {"stampede", "--width", "390", "--height", "844", "--bot", "--seed", "7",
                        "--backend", "http://127.0.0.1:8787/", "--otlp", "http://localhost:4318/v1/logs",
                        "--remote-config-url", "https://config.example/doc.json", "--fixed-step"};
  // The count must equal the number of array entries, here 15, as the array has no terminating
  // null.
  const app::WebArgs a = app::parseWebArgs(15, argv);
  EXPECT_EQ(a.width, 390);
  EXPECT_EQ(a.height, 844);
  EXPECT_TRUE(a.bot);
  EXPECT_EQ(a.session.player, app::Player::Automatic);
  EXPECT_EQ(a.session.clock.seed, 7u);
  EXPECT_GT(a.session.clock.fixedStepSec, 0.0f);
  EXPECT_EQ(a.session.store, app::StoreSource::Browser);
  EXPECT_EQ(a.session.network.backend, "http://127.0.0.1:8787/");
  EXPECT_EQ(a.session.network.otlp, "http://localhost:4318/v1/logs");
  EXPECT_EQ(a.session.network.remoteConfigUrl, "https://config.example/doc.json");
  EXPECT_TRUE(a.refused.empty());

  struct Case {
    const char* url;
    bool taken;
  };
  // Plain http is taken for loopback hosts only, whatever the letter case. The whole host has to
  // match: a loopback address that merely begins a longer name, or stands before an @ as user
  // information, does not count. User information is refused under https too.
  for (const Case& c : std::vector<Case>{{"https://backend.example/", true},
                                         {"http://127.0.0.1:8787/", true},
                                         {"http://[::1]:80/", true},
                                         {"HTTP://LOCALHOST/", true},
                                         {"http://backend.example/", false},  // events in the clear
                                         {"http://127.0.0.1.evil.example/", false},
                                         {"http://127.0.0.1@evil.example/", false},
                                         {"https://user@evil.example/", false},
                                         {"javascript:alert(1)", false},
                                         {"file:///data/store.db", false},
                                         {"https://", false},
                                         {"https://a b/", false},
                                         {"", false}})
    EXPECT_EQ(app::isAcceptableServiceAddress(c.url), c.taken) << c.url;

  const char* bad[] = {"stampede", "--backend", "http://backend.example/", "--remote-config-url",
                       "http://127.0.0.1/doc.json"};
  // The second address would pass as a backend, being loopback, but not as the remote document.
  // Each refused option leaves its field empty and adds one entry to the refused list, hence two.
  const app::WebArgs b = app::parseWebArgs(5, bad);
  EXPECT_TRUE(b.session.network.backend.empty());
  EXPECT_TRUE(b.session.network.remoteConfigUrl.empty()) << "the remote document is https only";
  EXPECT_EQ(b.refused.size(), 2u);
}

// A window opened as the play command opens it (offscreen): the stored target frame rate is
// applied, and pausing and resuming reach the services as the plug-in's messages.
TEST_F(PlaySessionTest, TheWindowTakesTheTargetFrameRateAndPausesThroughThePluginsMessages) {
  // Set before any window is opened, because SDL reads the variable when its video part starts.
  const apptest::ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  // Resuming asks for the app-open ad, which spends the process's first one.
  struct FirstOpenAd {
    bool was = MyAdsHelperBridge::isFirst;
    // Being a destructor, this also puts the flag back when the test leaves early through the skip
    // below.
    ~FirstOpenAd() { MyAdsHelperBridge::isFirst = was; }
  } firstOpenAd;
  struct Case {
    int stored;  // 0: nothing stored
    int fps;
  };
  for (const Case& c : std::vector<Case>{{0, 40}, {60, 60}}) {
    // Declared outside the session's block so that it outlives the session, and new for each case
    // so that a stored rate cannot carry over.
    pf::MemoryStore fresh;
    pf::setStore(&fresh);
    // Written before the session is built, so the value is already there whenever the session
    // reads it. With nothing stored the expected rate is 40.
    if (c.stored > 0) fresh.setInt(StoreKeys::cf_PFS_And_High, c.stored);
    pf::WindowRunnerDef wd;
    wd.window.width = 270;
    wd.window.height = 480;
    wd.window.hidden = true;
    wd.window.vsync = false;
    {
      app::PlaySession session(local({.clock = {.fixedStepSec = 0.0f, .seed = 2}}), wd);
      if (!session.isOpen()) {
        // The skip returns from the test and destroys the fresh store, so the global pointer must
        // first go back to the fixture's.
        pf::setStore(&store);
        GTEST_SKIP() << "no offscreen OpenGL ES 3 context here: " << session.error();
      }
      session.window().run(3);
      EXPECT_EQ(session.window().pacer().targetFps(), c.fps) << "stored " << c.stored;
      expectEveryHook(true, "window");
      // Capture starts only now, so a message logged while the session was opening cannot satisfy
      // the checks below.
      pf::log::LogCapture log;
      session.window().setPaused(true);
      // Frames run between the two switches, so the paused state lasts through some turns of the
      // loop before it is lifted.
      session.window().run(2);
      session.window().setPaused(false);
      session.window().run(2);
      EXPECT_TRUE(log.contains("mysdk: gameIsResignActive"));
      EXPECT_TRUE(log.contains("mysdk: gameIsBecomeActive"));
    }
    expectNoHookLeft("window");
    // The fresh store dies at the end of this pass, so the pointer is moved off it first.
    pf::setStore(&store);
  }
}

}  // namespace
