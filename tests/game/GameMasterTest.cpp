// The game flow: camera framing, the start tap, the progress bar, the camera swing, death on
// the road through the ad facade, and the reset between attempts.
#include "GameSceneFixture.h"

#include "game/ButtonController.h"

#include "platform/core/Log.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// ---- camera framing --------------------------------------------------------------------------

struct FramingCase {
  // The name is used only in the failure trace. Width and height are in pixels, and the framing
  // depends on their ratio alone.
  const char* name;
  int width, height;
  float camZ, camAngle;  // exact single-precision results
};

// The ratio r = height / width is clamped to 1.778..2.1643 and mapped linearly to distance
// -16..-20 and angle 25..27. For 1080 x 2160, r = 2 and t = 0.222 / 0.3863 = 0.5747, giving about
// -18.299 and 26.149. That row is written in hexadecimal so no decimal rounding enters. 1080 x
// 1920 gives 1.7778, just under the lower bound.
const FramingCase kFraming[] = {
    {"16:9 (r = 1.778)", 1000, 1778, -16.0f, 25.0f},
    {"18:9 (r = 2)", 1080, 2160, -0x1.24c79cp+4f, 0x1.a263cep+4f},
    {"tallest framed (r = 2.1643)", 10000, 21643, -20.0f, 27.0f},
    {"19.5:9 is clamped down", 1080, 2340, -20.0f, 27.0f},
    {"just under 16:9 is clamped up", 1080, 1920, -16.0f, 25.0f},
    {"square", 1000, 1000, -16.0f, 25.0f},
    {"landscape", 1920, 1080, -16.0f, 25.0f},
    {"zero width is framed as 16:9", 0, 960, -16.0f, 25.0f},
};

TEST(GameMasterFraming, TableOfScreens) {
  for (const FramingCase& c : kFraming) {
    SCOPED_TRACE(c.name);
    const CameraFraming f = GameMaster::cameraFramingFor(c.width, c.height);
    // Compared exactly, not within a tolerance, so even a reordering of the float arithmetic that
    // changes the last bit fails here.
    EXPECT_EQ(f.camZ, c.camZ);
    EXPECT_EQ(f.camAngle, c.camAngle);
  }
}

TEST(GameMasterFraming, DefaultsUntilTheFirstFrameThenTheScreensFraming) {
  GameScene g({.runner = {.screenWidth = 1080, .screenHeight = 2340}});
  // The pair -16 and 26 is one the framing cannot give, since at -16 it yields 25. Seeing it
  // proves that the screen has not been measured yet.
  EXPECT_EQ(g.gm->camZ, -16.0f);
  EXPECT_EQ(g.gm->camAngle, 26.0f);
  g.runner.runFrames(1);
  EXPECT_EQ(g.gm->camZ, -20.0f);
  EXPECT_EQ(g.gm->camAngle, 27.0f);
}

TEST(GameMasterFraming, WaitingPose) {
  GameScene g({.runner = {.screenWidth = 1080, .screenHeight = 2340}});
  g.runner.runFrames(1);
  // The waiting pose has a fixed view, pitch and height; only the distance comes from the screen.
  // Here 2340 / 1080 = 2.167 is clamped, so the distance is -20.
  g.gm->setCameraWaitPlay();
  EXPECT_EQ(g.vcam->fieldOfView, 60.0f);
  EXPECT_NEAR(g.vcam->transform().localEulerAngles().x, 10.0f, 1e-4f);
  EXPECT_EQ(g.vcam->followOffset, glm::vec3(0.0f, 5.0f, -20.0f));
}

// ---- creation and first frame ----------------------------------------------------------------

TEST(GameMaster, CreationTakesInstanceAndTurnsMultiTouchOff) {
  GameScene g;
  // Switched back on after the first manager was made, so the creation of the second one must be
  // what turns it off. No frame runs in between.
  g.runner.scene().input().multiTouchEnabled = true;
  pf::GameObject& second = g.runner.scene().createObject("GameMaster2");
  second.addComponent<GameMaster>();
  EXPECT_EQ(GameMaster::Instance, g.gm);  // the first one keeps the slot
  EXPECT_FALSE(g.runner.scene().input().multiTouchEnabled);
  EXPECT_FALSE(g.gm->isLosewhenRun);
  EXPECT_EQ(g.gm->gameStates, GAME_STATES::MENU);
}

// A closed scene runs no onDestroy, so a manager's class-wide slot must be cleared by the scene
// itself: the next test's battle read the gold stats through a freed PlayerStats (AddressSanitizer
// caught it when a scene that never ran a frame closed before a level was built).
TEST(GameMaster, ClosingTheSceneClearsTheManagersSlots) {
  {
    GameScene g;
    ASSERT_NE(PlayerStats::Instance, nullptr);
    ASSERT_NE(GameMaster::Instance, nullptr);
  }
  // The scene closed without running a frame, so the slots must be emptied by the closing itself
  // and not by any per-frame cleanup.
  EXPECT_EQ(PlayerStats::Instance, nullptr);
  EXPECT_EQ(GameMaster::Instance, nullptr);
  EXPECT_EQ(LevelController::Instance, nullptr);
}

TEST(GameMaster, MusicSettingOnTheFirstFrame) {
  struct Case {
    int stored;
    bool on;
  };
  // Zero means on and any other value means off; 7 guards against a test for exactly 1.
  for (const Case c : {Case{0, true}, Case{1, false}, Case{7, false}}) {
    SCOPED_TRACE(c.stored);
    GameScene g;
    PlayerPrefsUtil::MusicSetting(c.stored);
    g.runner.runFrames(1);
    EXPECT_EQ(g.gm->isTurnOnAudio, c.on);
    EXPECT_EQ(g.music->activeSelf(), c.on);
  }
}

// ---- the start tap ---------------------------------------------------------------------------

TEST(GameMasterStart, TwoTapsStartOneRun) {
  // The scripted facade records the load requests, so the test can tell one start from two by
  // counting them.
  GameScene g({.ads = AdsKind::Scripted});
  g.runner.runFrames(1);
  ASSERT_TRUE(g.shown(g.ui->panelStart));
  g.tapAt(2);
  g.tapAt(6);
  g.runner.runFrames(8);
  EXPECT_EQ(g.gm->gameStates, GAME_STATES::INGAME);
  // A second binding of the same tap (both calls in one frame) sees INGAME.
  g.gm->ClickToStartGame();
  // Three start attempts were made, two taps and one direct call, yet the event is logged once:
  // only a start from MENU goes through.
  EXPECT_EQ(g.events("level_001_play"), 1u);
  EXPECT_EQ(g.scripted->fullLoadLevels, std::vector<int>{2});  // current level + 1
  EXPECT_EQ(g.scripted->giftLoads, 1);
  EXPECT_FALSE(g.shown(g.ui->panelStart));
  EXPECT_TRUE(g.shown(g.ui->ingameUI));
  EXPECT_FALSE(g.shown(g.ui->menuUI));
  EXPECT_FALSE(g.gm->isLosewhenRun);
}

TEST(GameMasterStart, TapDuringTheWaitAfterAReloadIsIgnored) {
  GameScene g;
  g.runner.runFrames(1);
  g.ui->ReloadMap();
  ASSERT_TRUE(g.ui->isWait4NewPlay);
  // Tap frames are absolute, so the current frame is added. Six frames at 60 Hz are 0.1 s, inside
  // the 0.2 s wait, and the tap is dropped, not kept for later.
  g.tapAt(g.runner.frame() + 6);  // 0.1 s after the reload
  g.runner.runFrames(8);
  EXPECT_EQ(g.gm->gameStates, GAME_STATES::MENU);
  EXPECT_EQ(g.events("level_001_play"), 0u);

  // 8 + 10 = 18 frames, or 0.3 s, have now passed since the reload.
  g.runner.runFrames(10);  // past 0.2 s
  EXPECT_FALSE(g.ui->isWait4NewPlay);
  g.tapAt(g.runner.frame() + 1);
  g.runner.runFrames(3);
  EXPECT_EQ(g.gm->gameStates, GAME_STATES::INGAME);
  EXPECT_EQ(g.events("level_001_play"), 1u);
}

struct StartEventCase {
  // The stored level counter, which is one ahead of the level named in the event when a bonus map
  // is being played.
  int level;
  // Values below -1 mean a normal level; -1 and above mean a bonus map.
  int memIdxbonusMap;
  const char* event;
};

TEST(GameMasterStart, StartEventNamesTheLevelWithThreeDigits) {
  // Three digits are a minimum width, not a limit: 7 becomes 007, while 1234 keeps all four. With
  // the counter at 1, a bonus map is named after level 1 - 1 = 0, hence 000.
  const StartEventCase cases[] = {
      {7, -2, "level_007_play"},
      {7, -5, "level_007_play"},
      {123, -2, "level_123_play"},
      {1234, -2, "level_1234_play"},
      // A bonus level is played after the counter moved on: the event names the level before.
      {8, -1, "level_007_play_bonus"},
      {8, 0, "level_007_play_bonus"},
      {1, 3, "level_000_play_bonus"},
  };
  for (const StartEventCase& c : cases) {
    SCOPED_TRACE(c.event);
    GameScene g;
    GameRes::Level(c.level);
    PlayerPrefsUtil::memIdxbonusMap(c.memIdxbonusMap);
    g.runner.runFrames(1);
    g.gm->ClickToStartGame();
    // The wait list is shared by the whole class, so a size of one also requires that nothing was
    // left over from the previous row. The assert also protects the index below.
    ASSERT_EQ(FIRhelper::listWaitLog.size(), 1u);
    EXPECT_EQ(FIRhelper::listWaitLog[0].nameevent, c.event);
    EXPECT_TRUE(FIRhelper::listWaitLog[0].paramName.empty());
  }
}

TEST(GameMasterStart, LogsTheSteeringMode) {
  GameScene g;
  PlayerPrefsUtil::IsMoveFollowATouch(1);
  g.runner.runFrames(1);
  // Capture starts right before the click, so lines logged while the scene was starting up are not
  // counted.
  pf::log::LogCapture log;
  g.gm->ClickToStartGame();
  EXPECT_EQ(log.count("checkplay: type move=1"), 1u);
}

TEST(GameMasterStart, LevelLabelOnlyOnNormalLevels) {
  // -2 is a normal level and 0 a bonus map, one from each side of the -1 boundary.
  for (int bonus : {-2, 0}) {
    SCOPED_TRACE(bonus);
    GameScene g;
    PlayerPrefsUtil::memIdxbonusMap(bonus);
    g.runner.runFrames(1);
    g.gm->ClickToStartGame();
    EXPECT_EQ(g.shown(g.ui->levelDisplay), bonus < -1);
  }
}

// ---- the camera swing ------------------------------------------------------------------------

TEST(GameMasterSwing, EndsJustShortOfTheRunningPoseAt60Hz) {
  GameScene g;  // 540 x 960: 16:9, camAngle 25
  g.runner.runFrames(1);
  g.gm->setCameraWaitPlay();
  g.gm->ClickToStartGame();
  EXPECT_EQ(g.vcam->damping, glm::vec3(1.0f));

  // At t = 0.5 the pitch is 10 + 15 x 0.5 = 17.5. The height swings from 7 to 12, not from the
  // waiting pose's 5, so it is 7 + 5 x 0.5 = 9.5.
  g.runner.runFrames(30);  // half-way
  EXPECT_NEAR(g.vcam->transform().localEulerAngles().x, 17.5f, 0.3f);
  EXPECT_NEAR(g.vcam->followOffset.y, 9.5f, 0.1f);

  g.runner.runFrames(40);
  const float pitch = g.vcam->transform().localEulerAngles().x;
  const float height = g.vcam->followOffset.y;
  // The frame whose t passes 1 ends the swing unapplied: the last pose is one frame short of
  // (25, 12), and the final (25, 10) step never runs.
  EXPECT_LT(pitch, 25.0f);
  // The last applied step is at about t = 59/60: pitch 10 + 15 x 59/60 = 24.75 and height 7 + 5 x
  // 59/60 = 11.92. The lower bounds allow exactly one missing frame plus a small rounding margin.
  EXPECT_GT(pitch, 25.0f - 15.0f / 60.0f - 1e-3f);
  EXPECT_LT(height, 12.0f);
  EXPECT_GT(height, 12.0f - 5.0f / 60.0f - 1e-3f);
  EXPECT_EQ(g.vcam->followOffset.z, -16.0f);  // the distance is kept

  g.runner.runFrames(10);  // nothing moves it any more
  EXPECT_EQ(g.vcam->followOffset.y, height);
}

TEST(GameMasterSwing, FrameTimesThatReachOneExactlyApplyTheFinalPose) {
  // A quarter second is exact in binary, so four steps add up to exactly 1 with no rounding. That
  // is the one way to reach the final step, which sets the height to 10 where the swing itself was
  // heading for 12.
  GameScene g({.runner = {.stepSec = 0.25f}});
  g.runner.runFrames(1);
  g.gm->setCameraWaitPlay();
  g.gm->ClickToStartGame();
  g.runner.runFrames(6);
  EXPECT_NEAR(g.vcam->transform().localEulerAngles().x, 25.0f, 1e-4f);
  EXPECT_EQ(g.vcam->followOffset, glm::vec3(0.0f, 10.0f, -16.0f));
}

// ---- the progress bar ------------------------------------------------------------------------

TEST(GameMasterProgress, DistanceAndClampedFill) {
  struct Case {
    const char* name;
    // Length of the laid track, by which the distance is divided to get the fill.
    float mapLength;
    bool boosting;
    int frames;
    float distance;
    float fill;
  };
  // Each call advances one 60 Hz frame: running adds 15 / 60 = 0.25, boosting 35.2 / 60 = 0.5867,
  // so six boosted calls give 3.52. On the short track 15 / 2 = 7.5 is clamped to a full bar. With
  // no track the length is zero and the bar stays empty instead of dividing by it.
  const Case cases[] = {
      {"running", 100.0f, false, 4, 1.0f, 0.01f},
      {"boosting", 100.0f, true, 6, 3.52f, 0.0352f},
      {"past the end of the track", 2.0f, false, 60, 15.0f, 1.0f},
      {"no track laid", 0.0f, false, 4, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScene g;
    g.runner.runFrames(1);  // the level controller lays its track on the first frame
    g.level->mapLength = c.mapLength;
    // The method is called directly, with no frames run in between, so the distance comes from
    // these calls alone.
    for (int i = 0; i < c.frames; ++i) g.gm->OnAlliesMoving(true, c.boosting);
    EXPECT_NEAR(g.gm->currentRunDistance, c.distance, 1e-4f);
    EXPECT_NEAR(g.fill->fillAmount(), c.fill, 1e-6f);
    EXPECT_LE(g.fill->fillAmount(), 1.0f);
  }
}

TEST(GameMasterProgress, ARetryStartsWithAnEmptyBar) {
  GameScene g;
  g.runner.runFrames(1);
  g.level->mapLength = 100.0f;
  for (int i = 0; i < 30; ++i) g.gm->OnAlliesMoving(true, false);
  // Thirty calls give 30 x 0.25 = 7.5 of 100, a fill of 0.075. Without this check an empty bar
  // after the reset would prove nothing.
  ASSERT_GT(g.fill->fillAmount(), 0.05f);
  g.gm->OnReset();
  EXPECT_EQ(g.fill->fillAmount(), 0.0f);
}

TEST(GameMasterProgress, NoProgressWhenNotAsked) {
  GameScene g;
  g.runner.runFrames(1);
  // The first argument decides alone: with it false, even a boosting crowd adds no distance.
  g.gm->OnAlliesMoving(false, true);
  EXPECT_EQ(g.gm->currentRunDistance, 0.0f);
}

// ---- death on the road -----------------------------------------------------------------------

TEST(GameMasterGameOver, LosePanelOpensAfterOneSecondWhenNoInterstitialShows) {
  // A facade with no networks and a missing facade must end alike: no ad can show, so nothing
  // would ever report its end and the panel has to open by itself.
  for (AdsKind kind : {AdsKind::Real, AdsKind::None}) {
    SCOPED_TRACE(kind == AdsKind::Real ? "facade without networks" : "no facade");
    GameScene g({.ads = kind});
    g.runner.runFrames(1);
    g.gm->ClickToStartGame();
    g.gm->OnGameOver();
    EXPECT_TRUE(g.gm->isLosewhenRun);
    EXPECT_EQ(g.gm->gameStates, GAME_STATES::ENDGAME);
    // 58 frames stay just short of the 60 in one second and three more go just past it, so the
    // delay is pinned from both sides.
    g.runner.runFrames(58);
    EXPECT_FALSE(g.shown(g.ui->losePanel));
    g.runner.runFrames(3);
    EXPECT_TRUE(g.shown(g.ui->losePanel));
    EXPECT_EQ(g.events("level_001_dead"), 1u);
  }
}

TEST(GameMasterGameOver, AsksForTheDieOnRoadInterstitial) {
  GameScene g({.ads = AdsKind::Scripted});
  GameRes::Level(4);
  g.runner.runFrames(1);
  g.gm->OnGameOver();
  // Two frames past the one-second delay, after which the interstitial is requested.
  g.runner.runFrames(62);
  ASSERT_EQ(g.scripted->shows.size(), 1u);
  const ScriptedAds::FullShow& s = g.scripted->shows[0];
  EXPECT_FALSE(s.isSplash);
  // The show carries the current level, unlike the load at the start of a run, which asks for the
  // next one.
  EXPECT_EQ(s.level, 4);
  EXPECT_EQ(s.showWhere, "DieOnRoad");
  EXPECT_TRUE(s.ischecknumover);
  EXPECT_FALSE(g.shown(g.ui->losePanel));  // shown: the panel waits for the ad's end
}

TEST(GameMasterGameOver, AdResultsThatEndTheShowOpenTheLosePanel) {
  struct Case {
    AD_State state;
    bool opens;
  };
  // Only a failed show, a missed callback and a close end the ad, so only they open the panel.
  // AD_SHOW means the ad is now on screen, and the load and reward results say nothing about its
  // end.
  const Case cases[] = {
      {AD_NONE, false},      {AD_LOAD_FAIL, false},   {AD_LOAD_OK, false},
      {AD_SHOW_FAIL, true},  {AD_SHOW, false},        {AD_SHOW_MISS_CB, true},
      {AD_REWARD_FAIL, false}, {AD_REWARD_OK, false}, {AD_CLOSE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    GameScene g({.ads = AdsKind::Scripted});
    g.runner.runFrames(1);
    g.gm->OnGameOver();
    g.runner.runFrames(62);
    // No frame runs between the report and the check, so the panel must open within the callback
    // itself.
    g.scripted->report(c.state);
    EXPECT_EQ(g.shown(g.ui->losePanel), c.opens);
  }
}

TEST(GameMasterGameOver, SeveralEndStatesOpenTheLosePanelOnce) {
  GameScene g({.ads = AdsKind::Scripted});
  g.runner.runFrames(1);
  g.gm->OnGameOver();
  g.runner.runFrames(62);
  g.scripted->report(AD_SHOW);
  g.scripted->report(AD_SHOW_MISS_CB);  // the watchdog fires first
  g.scripted->report(AD_CLOSE);         // then the real close arrives
  EXPECT_TRUE(g.shown(g.ui->losePanel));
  // The panel alone cannot show a double opening, because opening it twice looks the same. The
  // death event can, since a second pass would log it again.
  EXPECT_EQ(g.events("level_001_dead"), 1u);
}

TEST(GameMasterGameOver, LateCallbackWithoutAHudDoesNothing) {
  GameScene g({.ads = AdsKind::Scripted});
  g.runner.runFrames(1);
  g.gm->OnGameOver();
  g.runner.runFrames(62);
  g.runner.scene().destroy(g.ui->gameObject());
  // Destruction takes effect at the end of a frame, so one must run before the HUD is really gone
  // and the callback meets a missing one.
  g.runner.runFrames(1);
  g.scripted->report(AD_CLOSE);
  EXPECT_EQ(g.events("level_001_dead"), 0u);
}

// ---- reset between attempts ------------------------------------------------------------------

TEST(GameMasterReset, RestoresTheSceneInOrder) {
  GameScene g;
  g.runner.runFrames(1);
  g.gm->ClickToStartGame();
  // 70 frames outlast the one-second swing, so the camera is at rest in its running pose and no
  // longer moving when the reset comes.
  g.runner.runFrames(70);
  g.gm->OnAlliesMoving(true, false);
  pf::GameObject* target = g.obj(g.camera->followingTarget);
  target->transform().setPosition({3.0f, 0.0f, 40.0f});
  g.movement->RunningPathAnchor = {2.0f, 0.0f, 0.0f};
  pf::Scene& s = g.runner.scene();
  // This child has no AllyStatus, so the crowd does not count it as a member. The reset must still
  // clear it, because it works on the children and not on the member list.
  pf::GameObject& extra = s.createObject("Ally", &g.crowd->gameObject());
  // A reference is kept, not a pointer, since the old character is freed later. Old and new share
  // the name MainChar, so only the reference tells them apart.
  const pf::ObjectRef oldMain = g.crowd->MainChar()->ref();

  // Started after all the setup, so the step lines searched below can come only from this reset.
  pf::log::LogCapture log;
  g.gm->OnReset();

  EXPECT_EQ(g.gm->currentRunDistance, 0.0f);
  // Old members left the crowd at once (they are freed at the end of the frame).
  ASSERT_EQ(g.crowd->gameObject().childCount(), 1u);
  EXPECT_EQ(g.crowd->gameObject().child(0)->name, "MainChar");
  EXPECT_NE(g.crowd->MainChar()->ref(), oldMain);
  EXPECT_TRUE(extra.isPendingDestroy());
  EXPECT_EQ(g.movement->RunningPathAnchor, glm::vec3(0.0f));
  EXPECT_EQ(target->transform().position(), glm::vec3(0.0f));
  EXPECT_EQ(g.vcam->damping, glm::vec3(0.0f));
  EXPECT_EQ(g.vcam->follow, g.camera->followingTarget);
  EXPECT_EQ(g.vcam->fieldOfView, 60.0f);
  // The waiting pose comes after the camera's own reset, which is why height 5 and view 60 are the
  // values left standing. The default 540 x 960 screen gives the distance -16.
  EXPECT_EQ(g.vcam->followOffset, glm::vec3(0.0f, 5.0f, -16.0f));

  // Palette, camera, crowd, movement, then the waiting pose.
  const char* order[] = {"checkplay: palette", "checkplay: camera reset", "checkplay: crowd reset",
                         "checkplay: movement reset", "checkplay: camera wait pose"};
  const std::vector<std::string> lines = log.lines();
  size_t at = 0;
  for (const char* step : order) {
    // Each search starts just after the previous match. A step that was logged too early is
    // therefore not found, and the test fails as it would for a missing one.
    auto it = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(),
                           [&](const std::string& l) { return l.find(step) != std::string::npos; });
    ASSERT_NE(it, lines.end()) << step << " missing or out of order";
    at = static_cast<size_t>(it - lines.begin()) + 1;
  }
}

}  // namespace

// ---- the player's pause -------------------------------------------------------------------

namespace {

// Runs the button's callback directly, without going through touch input. The asserts return only
// from this helper, so a missing button marks the test as failed but the caller goes on.
void press(pf::GameObject* button) {
  ASSERT_NE(button, nullptr);
  auto* b = button->getComponent<ButtonController>();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->CallFunc);
  b->CallFunc();
}

TEST(GamePause, ThePausePanelHoldsTheRunAndResumeOrTheSettingsAndBackLeaveItWhereItWas) {
  GameScene g;
  g.runner.runFrames(1);
  // No release is ever scheduled, so the finger stays down through the pause and the run can
  // continue after Resume without a new touch.
  g.runner.pressAt(g.runner.frame() + 1, {270.0f, 300.0f});  // the finger that starts and holds the run
  g.runner.runFrames(30);
  ASSERT_EQ(g.gm->gameStates, GAME_STATES::INGAME);
  pf::GameObject* hero = g.crowd->MainChar();
  ASSERT_NE(hero, nullptr);

  g.runner.scene().setPaused(true);  // Escape, or the window left behind
  g.runner.runFrames(2);
  pf::GameObject* pause = g.obj(g.ui->pausePanel);
  ASSERT_TRUE(g.shown(g.ui->pausePanel));
  EXPECT_TRUE(g.audio.isPausedAll());
  // Taken after the pause has had two frames to settle, so the comparisons below measure movement
  // under the pause and not the last running frames.
  const float z = hero->transform().position().z;
  g.runner.runFrames(60);
  EXPECT_FLOAT_EQ(hero->transform().position().z, z) << "the run stands still under the pause";

  // The settings over the pause, and back: still paused, still the same run.
  press(pause->find("Panel/Settings"));
  // Panels still react while the scene is paused; the two frames let the change show before it is
  // checked.
  g.runner.runFrames(2);
  EXPECT_TRUE(g.shown(g.ui->settingOption));
  press(g.obj(g.ui->settingOption)->find("Panel/Close"));
  g.runner.runFrames(2);
  EXPECT_FALSE(g.shown(g.ui->settingOption));
  EXPECT_TRUE(g.shown(g.ui->pausePanel));
  EXPECT_EQ(g.gm->gameStates, GAME_STATES::INGAME);

  press(pause->find("Panel/Resume"));
  g.runner.runFrames(30);
  EXPECT_FALSE(g.shown(g.ui->pausePanel));
  EXPECT_FALSE(g.audio.isPausedAll());
  // Compared with the position held during the pause: going further from there shows the same run
  // continuing, where a restart would have put the character back at the origin.
  EXPECT_GT(hero->transform().position().z, z) << "the run goes on";
}

}  // namespace
