// The crowd's movement on a headless runner at 60 frames per second: running, steering, the
// path clamp, reversals, coasting, boosts and the stored tuning keys.
#include "CrowdTestSupport.h"

#include "platform/core/Log.h"
#include "progression/PlayerPrefsUtil.h"

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using crowdtest::BareCrowd;
constexpr float kDt = 1.0f / 60.0f;
constexpr glm::vec2 kStart{270.0f, 400.0f};

struct CrowdMovement : BareCrowd {
  // The run is started (INGAME) before the first touch, as the start panel does.
  void SetUp() override {
    build();
    startRun();
  }
  glm::vec3 heroPos() { return mainChar().transform().position(); }
  // Press now (the next frame), then keep holding at the same place.
  void press(glm::vec2 at = kStart) { runner.pressAt(runner.frame() + 1, at); }
  void moveTo(glm::vec2 at) { runner.moveAt(runner.frame() + 1, at); }
  void release(glm::vec2 at = kStart) { runner.releaseAt(runner.frame() + 1, at); }
};

TEST_F(CrowdMovement, HoldingStillRunsStraightAndStraightensTheBody) {
  movement->currRotaion.y = 30.0f;
  press();
  runner.runFrames(6);
  EXPECT_NEAR(movement->currRotaion.y, 30.0f - 150.0f * 6 * kDt, 1e-3f);
  runner.runFrames(54);
  EXPECT_NEAR(heroPos().z, 15.0f, 1e-3f);
  EXPECT_FLOAT_EQ(heroPos().x, 0.0f);
  EXPECT_FLOAT_EQ(movement->currRotaion.y, 0.0f);
  EXPECT_FLOAT_EQ(movement->moveAmount, 1.0f);
}

struct DragCase {
  bool boosting;
  float expectedShift;
};

void PrintTo(const DragCase& c, std::ostream* os) {
  *os << (c.boosting ? "boosting" : "running") << ", shift " << c.expectedShift;
}

class DragQueue : public CrowdMovement, public ::testing::WithParamInterface<DragCase> {};

// 45 px at the default sensitivity is one unit of sideways movement (1.5 while boosting),
// spread over the following frames at the sideways speed.
TEST_P(DragQueue, FortyFivePixelsQueueOneUnit) {
  if (GetParam().boosting) movement->StartBoosting();
  press();
  runner.runFrames(1);
  moveTo(kStart + glm::vec2(45.0f, 0.0f));
  runner.runFrames(1);
  const float firstStep = heroPos().x;
  EXPECT_GT(firstStep, 0.0f);
  EXPECT_LT(firstStep, GetParam().expectedShift * 0.5f);  // not applied in one go
  runner.runFrames(90);
  EXPECT_NEAR(heroPos().x, GetParam().expectedShift, 0.006f);  // a remainder under 0.005 is dropped
  EXPECT_FLOAT_EQ(movement->XAxisInput, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragQueue, ::testing::Values(DragCase{false, 1.0f}, DragCase{true, 1.5f}),
                         [](const auto& info) { return std::string(info.param.boosting ? "Boosting" : "Running"); });

TEST_F(CrowdMovement, OutermostMembersNeverLeaveThePath) {
  addMember({2, 0, 1});
  addMember({-1, 0, -1});
  crowd->UpdateAllCrowdData();
  press();
  runner.runFrames(1);
  // Far right, then far left, in big strokes.
  for (float x : {900.0f, 1500.0f, -600.0f, -1400.0f, 300.0f}) {
    moveTo({x, 400.0f});
    for (int i = 0; i < 40; ++i) {
      runner.runFrames(1);
      // Every member, not just the two the crowd picked as its outermost ones.
      pf::GameObject& all = crowd->gameObject();
      for (size_t k = 0; k < all.childCount(); ++k) {
        const pf::GameObject* m = all.child(k);
        ASSERT_LE(m->transform().position().x, 7.0f + 1e-5f) << m->name << ", frame " << runner.frame();
        ASSERT_GE(m->transform().position().x, -7.0f - 1e-5f) << m->name << ", frame " << runner.frame();
      }
    }
  }
}

TEST_F(CrowdMovement, ReachingTheBoundDropsTheRestOfTheInput) {
  press();
  runner.runFrames(1);
  moveTo(kStart + glm::vec2(45.0f * 20.0f, 0.0f));  // 20 units queued, 7 available
  runner.runUntil([&] { return heroPos().x >= 7.0f; }, 200);
  EXPECT_FLOAT_EQ(heroPos().x, 7.0f);
  EXPECT_FLOAT_EQ(movement->XAxisInput, 0.0f);
}

struct ReversalCase {
  const char* what;
  float queuedPx;    // first drag
  float reversePx;   // the next frame's movement
  const char* line;  // expected log line, or null
};

void PrintTo(const ReversalCase& c, std::ostream* os) { *os << c.what; }

class Reversal : public CrowdMovement, public ::testing::WithParamInterface<ReversalCase> {};

TEST_P(Reversal, MovingAgainstTheQueuedInputDropsIt) {
  const ReversalCase& c = GetParam();
  press();
  runner.runFrames(1);
  moveTo(kStart + glm::vec2(c.queuedPx, 0.0f));
  runner.runFrames(1);
  const float queued = movement->XAxisInput;
  ASSERT_GT(std::fabs(queued), 1.5f);
  pf::log::LogCapture log;
  moveTo(kStart + glm::vec2(c.queuedPx + c.reversePx, 0.0f));
  runner.runFrames(1);
  if (c.line) {
    EXPECT_TRUE(log.contains(c.line)) << c.what;
    // The queued input is gone; only this frame's small reversal is left.
    EXPECT_LT(std::fabs(movement->XAxisInput), std::fabs(c.reversePx) / 45.0f + 1e-4f) << c.what;
  } else {
    EXPECT_FALSE(log.contains("checkrun: change dir")) << c.what;
    EXPECT_GT(std::fabs(movement->XAxisInput), 1.0f) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Reversal,
                         ::testing::Values(ReversalCase{"left queue, 3 px right", -90.0f, 3.0f, "checkrun: change dir1"},
                                           ReversalCase{"right queue, 3 px left", 90.0f, -3.0f, "checkrun: change dir2"},
                                           ReversalCase{"left queue, exactly 2 px right", -90.0f, 2.0f, nullptr},
                                           ReversalCase{"right queue, more of the same", 90.0f, 10.0f, nullptr}),
                         [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(CrowdMovement, ReleasingCoastsForMoveAmountSecondsAtTwoUnitsPerSecond) {
  press();
  runner.runFrames(120);
  ASSERT_FLOAT_EQ(movement->moveAmount, 1.0f);
  release();
  runner.runFrames(1);
  const float atRelease = heroPos().z;
  runner.runFrames(120);
  // About one second of coasting at 2 units/s (the frame that reaches zero does not move).
  EXPECT_NEAR(heroPos().z - atRelease, 1.95f, 0.05f);
  EXPECT_FLOAT_EQ(movement->moveAmount, 0.0f);
  const float stopped = heroPos().z;
  runner.runFrames(30);
  EXPECT_FLOAT_EQ(heroPos().z, stopped);
}

TEST_F(CrowdMovement, BoostRunsWithoutAFingerAndEndsAfterItsDuration) {
  movement->StartBoosting();
  EXPECT_TRUE(mainChar().getComponent<AllyStatus>()->invulnerable);
  runner.runFrames(60);
  EXPECT_NEAR(heroPos().z, 35.2f, 1e-3f);
  runner.runFrames(189);  // 4.15 s in
  EXPECT_TRUE(movement->Boosting());
  runner.runFrames(6);    // 4.25 s in
  EXPECT_FALSE(movement->Boosting());
  EXPECT_FLOAT_EQ(movement->kSpeedCurr, 1.0f);
  EXPECT_FALSE(mainChar().getComponent<AllyStatus>()->invulnerable);
  // No finger: it coasts out the boosted run animation (moveAmount 2, so 2 s) and stands.
  EXPECT_GT(movement->moveAmount, 1.9f);
  runner.runFrames(120);
  const float z = heroPos().z;
  runner.runFrames(10);
  EXPECT_FLOAT_EQ(heroPos().z, z);
}

TEST_F(CrowdMovement, NothingMovesOutsideTheRun) {
  gm->gameStates = GAME_STATES::ENDGAME;
  press();
  runner.runFrames(30);
  EXPECT_EQ(heroPos(), glm::vec3(0.0f));
}

TEST_F(CrowdMovement, AFingerAlreadyDownWhenTheRunStartsIsNotADrag) {
  gm->gameStates = GAME_STATES::MENU;
  press({500.0f, 400.0f});
  runner.runFrames(2);
  gm->gameStates = GAME_STATES::INGAME;
  runner.runFrames(10);
  EXPECT_FLOAT_EQ(heroPos().x, 0.0f);
  EXPECT_GT(heroPos().z, 0.0f);
}

TEST_F(CrowdMovement, SteeringModeOneMovesAFixedStepPerFrame) {
  PlayerPrefsUtil::IsMoveFollowATouch(1);
  press();
  runner.runFrames(1);
  moveTo(kStart + glm::vec2(45.0f * 5.0f, 0.0f));
  runner.runFrames(1);
  EXPECT_NEAR(heroPos().x, 0.8f, 1e-5f);
  runner.runFrames(1);
  EXPECT_NEAR(heroPos().x, 1.6f, 1e-5f);
}

// The stored tuning keys are read on the crowd's first frame.
struct TuningCase {
  int sensitivity, minVel, maxVel;
  float px, minsh, maxsh;
};

void PrintTo(const TuningCase& c, std::ostream* os) {
  *os << "sensitivity " << c.sensitivity << ", velocities " << c.minVel << ".." << c.maxVel;
}

class StoredTuning : public BareCrowd, public ::testing::WithParamInterface<TuningCase> {};

TEST_P(StoredTuning, FirstFrameReadsTheKeys) {
  const TuningCase& c = GetParam();
  PlayerPrefsUtil::sensitivity(c.sensitivity);
  PlayerPrefsUtil::minVelocityHoz(c.minVel);
  PlayerPrefsUtil::maxVelocityHoz(c.maxVel);
  build();
  EXPECT_FLOAT_EQ(movement->kConvertPxtoWorldUnit, c.px);
  EXPECT_FLOAT_EQ(movement->minsh, c.minsh);
  EXPECT_FLOAT_EQ(movement->maxsh, c.maxsh);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredTuning,
                         ::testing::Values(TuningCase{45, 10, 16, 45.0f, 10.0f, 16.0f},
                                           TuningCase{60, 20, 16, 60.0f, 20.0f, 21.0f},  // caps cross
                                           TuningCase{30, 12, 12, 30.0f, 12.0f, 13.0f},
                                           TuningCase{0, 10, 16, 45.0f, 10.0f, 16.0f},   // no divide by 0
                                           TuningCase{-5, 10, 16, 45.0f, 10.0f, 16.0f}),
                         [](const auto& info) {
                           const TuningCase& c = info.param;
                           const std::string s = c.sensitivity < 0 ? "minus" + std::to_string(-c.sensitivity)
                                                                   : std::to_string(c.sensitivity);
                           return "Sensitivity" + s + "_Velocity" + std::to_string(c.minVel) + "to" +
                                  std::to_string(c.maxVel);
                         });

TEST(CrowdSpeedRamp, CapAndStepFollowTheQueuedInput) {
  AlliesMovement m;  // the ramp is plain arithmetic on the fields
  struct Row {
    float input, cap, step;
  };
  for (Row r : {Row{0.01f, 11.0f, 0.8f}, Row{0.05f, 11.0f, 0.8f}, Row{0.525f, 13.5f, 1.4f}, Row{1.0f, 16.0f, 2.0f},
                Row{-3.0f, 16.0f, 2.0f}}) {
    m.XAxisInput = r.input;
    m.speedmoveHozi = 0.0f;
    m.IncreaseSpeed();
    EXPECT_NEAR(m.maxSpeedHori, r.cap, 1e-4f) << r.input;
    EXPECT_NEAR(m.kIncreaseSpeedHori, r.step, 1e-4f) << r.input;
  }
  // From rest with a step of at least 1, the first increment is damped to 0.8 of the step.
  m.XAxisInput = 1.0f;
  m.speedmoveHozi = 0.0f;
  m.IncreaseSpeed();
  EXPECT_FLOAT_EQ(m.speedmoveHozi, 1.6f);
  for (int i = 0; i < 20; ++i) m.IncreaseSpeed();
  EXPECT_FLOAT_EQ(m.speedmoveHozi, 16.0f);
  m.kSpeedCurr = 1.5f;
  for (int i = 0; i < 20; ++i) m.IncreaseSpeed();
  EXPECT_FLOAT_EQ(m.speedmoveHozi, 24.0f);
}

TEST(CrowdBodyYaw, TargetAndTurnRates) {
  AlliesMovement m;
  struct Row {
    float input, target;
  };
  for (Row r : {Row{0.004f, 0.0f}, Row{0.1f, 25.0f}, Row{-0.1f, -25.0f}, Row{0.8f, 48.0f}, Row{2.0f, 70.0f},
                Row{-2.0f, -70.0f}}) {
    m.XAxisInput = r.input;
    m.CalculateRotation();
    EXPECT_NEAR(m.CurrRotationY, r.target, 1e-4f) << r.input;
  }
  // Turning back through zero is three times as fast as turning further.
  m.CurrRotationY = 40.0f;
  m.currRotaion.y = -10.0f;
  m.ChangeRotation(0.01f);
  EXPECT_FLOAT_EQ(m.currRotaion.y, -6.4f);
  m.currRotaion.y = 10.0f;
  m.ChangeRotation(0.01f);
  EXPECT_FLOAT_EQ(m.currRotaion.y, 11.2f);
  m.currRotaion.y = 39.5f;
  m.ChangeRotation(0.1f);
  EXPECT_FLOAT_EQ(m.currRotaion.y, 40.0f);  // no overshoot
}

}  // namespace
