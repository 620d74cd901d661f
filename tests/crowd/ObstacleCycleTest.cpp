// The obstacles' cycles against their phase tables: the value at the end of each phase (and
// in the middle where the way it travels matters), no drift after many cycles, the button-
// fired traps, and authored values that would make a cycle run away.
#include "crowd/ObstacleTraps.h"
#include "crowd/Obstacles.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// 120 Hz divides every phase boundary of the tables below (1/3 s, 0.175 s, 0.3 s ...).
constexpr float kCycleDt = 1.0f / 120.0f;

// The angle kinds are in degrees and wrap at a full turn, so isAngle() must list each one for
// difference() to compare it correctly; read() sends whatever its switch doesn't name to
// angleAbout().
enum class Read { LocalX, LocalY, LocalZ, WorldY, ScaleX, ScaleY, AngleZ, AngleY };

// Turns the x axis by q and measures where it lands. A turn of t about y sends it to (cos t, 0,
// -sin t), hence the minus on z. The result lies between -180 and 180, so 270 reads as -90. It is
// the plain turn only while q turns about that one axis.
float angleAbout(const glm::quat& q, Read r) {
  const glm::vec3 x = q * glm::vec3(1, 0, 0);
  return glm::degrees(r == Read::AngleZ ? std::atan2(x.y, x.x) : std::atan2(-x.z, x.x));
}

float read(pf::GameObject& o, Read r) {
  const pf::Transform& t = o.transform();
  switch (r) {
    case Read::LocalX: return t.localPosition.x;
    case Read::LocalY: return t.localPosition.y;
    case Read::LocalZ: return t.localPosition.z;
    case Read::WorldY: return t.position().y;
    case Read::ScaleX: return t.localScale.x;
    case Read::ScaleY: return t.localScale.y;
    default: return angleAbout(t.rotation(), r);
  }
}

bool isAngle(Read r) { return r == Read::AngleZ || r == Read::AngleY; }

// For angles the remainder takes the shortest way round: -90 read against 270 expected gives -360,
// which becomes 0. Without it a correct pose could fail by a whole turn, also at 180, where the
// reading may flip sign.
float difference(float a, float b, Read r) {
  float d = a - b;
  if (isAngle(r)) d = std::remainder(d, 360.0f);
  return std::fabs(d);
}

// One reading. Times within a case must not go down, because runTo() only steps forward; two
// checks may share a time, as ScaleY and ScaleX at 1.575 s do, and the second then runs no frames.
struct Check {
  float atSec;  // since the obstacle's first frame
  Read what;
  float expected;
  const char* part = nullptr;  // a child by name, else the obstacle itself
};

struct Case {
  const char* name;
  std::function<void(pf::GameObject&)> author;  // adds the obstacle (and any parts)
  std::vector<Check> checks;
};

// A fresh world per obstacle. Members are built in this order and need the ones above them: the
// tween system and both objects come from scene. Components go in before begin(), so that start()
// sees their authored fields.
struct ObstacleScene {
  pf::Scene scene;
  pf::TweenSystem tweens{scene};
  pf::GameObject& module = scene.createObject("Module");
  pf::GameObject& obj = scene.createObject("Obstacle", &module);
  double elapsed = 0.0;
  float dt = kCycleDt;

  // The first frame runs start(); the cycle counts from the end of it.
  void begin() { scene.frame(dt); }
  void runTo(float sec) {
    // Rounding, not truncating, keeps a quotient such as 35.99999 at 36 frames. From 0.3 s to 1.8
    // s at 120 Hz this gives 180 frames.
    const int frames = static_cast<int>(std::lround((sec - elapsed) / dt));
    for (int i = 0; i < frames; ++i) scene.frame(dt);
    // Counts the time really stepped, not sec, so the rounding of one call is made up by the next
    // instead of adding up.
    elapsed += frames * static_cast<double>(dt);
  }
  pf::GameObject& target(const char* part) { return part ? *obj.find(part) : obj; }
};

// Builds the author function for a case that needs one component. The caller names T, which lets
// the lambdas take auto&. The optional set runs right after the component is added, so before the
// first frame.
template <typename T>
std::function<void(pf::GameObject&)> with(std::function<void(T&)> set = {}) {
  return [set](pf::GameObject& o) {
    T& c = o.addComponent<T>();
    if (set) set(c);
  };
}

void pendulums(pf::GameObject& o) {
  pf::GameObject& a = o.scene().createObject("Part1", &o);
  pf::GameObject& b = o.scene().createObject("Part2", &o);
  auto& c = o.addComponent<Obstacle19_DualRotatingPendulums>();
  c.rotatingPart1 = a.ref();
  c.rotatingPart2 = b.ref();
}

// Times are sums of phases. PanelFromRight waits 0.3 s, travels 3 s to -12 (hence -6 halfway, at
// 1.8 s), waits until 3.6 s and is back at 6.6 s. Case names become test names, so each must be
// unique and made of plain identifier characters.
const std::vector<Case>& cases() {
  using R = Read;
  static const std::vector<Case> k = {
      {"PanelFromRightGoesLeftFirstAfterItsPause",
       with<Obstacle1_MovingPanel>([](auto& c) { c.horizontalMove = true; }),
       {{0.3f, R::LocalX, 0}, {1.8f, R::LocalX, -6}, {3.3f, R::LocalX, -12}, {3.6f, R::LocalX, -12},
        {6.6f, R::LocalX, 0}}},
      {"PanelFromLeft", with<Obstacle1_MovingPanel>([](auto& c) { c.horizontalMove = c.movingFromLeft = true; }),
       {{3.3f, R::LocalX, 12}, {6.6f, R::LocalX, 0}}},
      {"PanelFromTopComesDownOverItsOwnTime",
       with<Obstacle1_MovingPanel>([](auto& c) { c.movingFromTop = true, c.verticalMovingTime = 2; }),
       {{2.3f, R::LocalY, -10}, {4.6f, R::LocalY, 0}}},
      {"PanelFromBottom", with<Obstacle1_MovingPanel>([](auto& c) { c.verticalMovingTime = 1; }),
       {{1.3f, R::LocalY, 10}, {2.6f, R::LocalY, 0}}},
      {"LongBox", with<Obstacle1_MovingLongBox>([](auto& c) { c.moving = true, c.movingTime = 1; }),
       {{0.5f, R::LocalX, 0}, {1.5f, R::LocalX, -5}, {3.0f, R::LocalX, 0}}},
      {"LongBoxNotMovingStaysPut", with<Obstacle1_MovingLongBox>([](auto& c) { c.movingTime = 1; }),
       {{1.5f, R::LocalX, 0}}},
      {"XMovementInWorldUnits",
       with<Obstacle_XMovement>([](auto& c) { c.moving = true, c.movingRange = 3, c.movingTime = 1, c.stallTime = 0.25f; }),
       {{1.25f, R::LocalX, -3}, {2.5f, R::LocalX, 0}}},
      {"SpikePitAroundItsAuthoredX",
       [](pf::GameObject& o) {
         // A start other than 0 tells an offset from an absolute target: the far end is 2 - 7.5 =
         // -5.5, and the return must reach 2, not 0.
         o.transform().localPosition.x = 2;
         o.addComponent<Obstacle13_SpikePit>().movingTime = 1;
       },
       {{1.5f, R::LocalX, -5.5f}, {3.0f, R::LocalX, 2}, {4.5f, R::LocalX, -5.5f}}},
      {"SawFromLeftMovesRight",
       with<Obstacle5_Saw_Horizontal_Movement>([](auto& c) { c.moving = c.moveFromLeft = true, c.movementRange = 4; }),
       {{2.8f, R::LocalX, 4}, {5.6f, R::LocalX, 0}}},
      {"SawFromRightMovesLeft",
       with<Obstacle5_Saw_Horizontal_Movement>([](auto& c) { c.moving = true, c.movementRange = 4; }),
       {{2.8f, R::LocalX, -4}}},
      {"MobileSphereJumpsLandsSquashesAndRisesStretching", with<Obstacle2_MobileSphere>(),
       {{0.7f, R::WorldY, 12}, {1.4f, R::WorldY, 0}, {1.575f, R::ScaleY, 0.65f}, {1.575f, R::ScaleX, 1.15f},
        {1.75f, R::ScaleY, 1}, {2.275f, R::WorldY, 12}, {2.975f, R::WorldY, 0}}},
      {"MobileSphereInTheAirFallsFirst",
       [](pf::GameObject& o) {
         // The start height is the top of the jump. The landing then comes at 0.7 s instead of 1.4
         // s and the rest keeps its spacing: deepest squash 0.175 s after landing, top again 0.875
         // s after it.
         o.transform().localPosition.y = 12;
         o.addComponent<Obstacle2_MobileSphere>().initOnAir = true;
       },
       {{0.7f, R::WorldY, 0}, {0.875f, R::ScaleY, 0.65f}, {1.575f, R::WorldY, 12}}},
      {"ImmobileSphere", with<Obstacle3_ImmobileSphere>(), {{1.5f, R::ScaleY, 1.5f}, {3.0f, R::ScaleY, 0.6f}}},
      {"Springs", with<Obstacle4_Springs_Bounce>(),
       {{0.1f, R::ScaleX, 1}, {0.7f, R::ScaleX, 1.5f}, {2.05f, R::ScaleX, 0.5f}, {2.05f, R::ScaleY, 1}}},
      {"HammerRaisesAsFastAsItSlams", with<Obstacle8_SlamHammer>(),
       {{0.5f, R::AngleZ, 0}, {2.0f, R::AngleZ, -45}, {4.0f, R::AngleZ, 0}, {6.0f, R::AngleZ, -45}}},
      {"AxeFirstSwingOverItsOwnTime", with<Obstacle9_Axe>([](auto& c) { c.time = 1; }),
       {{1.0f, R::AngleZ, -75}, {2.0f, R::AngleZ, 0}, {3.0f, R::AngleZ, 75}, {5.0f, R::AngleZ, -75},
        {7.0f, R::AngleZ, 75}}},
      {"LeftSpikeWallStabsBackToItsAuthoredX", with<Obstacle11_SpikeWall_Stab>([](auto& c) { c.leftSide = true; }),
       {{1.0f, R::LocalX, -2.7f}, {2.0f, R::LocalX, -2.7f}, {2.5f, R::LocalX, 0}, {3.5f, R::LocalX, -2.7f}}},
      {"RightSpikeWallWorksBeyondItsFirstRetract", with<Obstacle11_SpikeWall_Stab>(),
       {{1.0f, R::LocalX, -2.7f}, {2.5f, R::LocalX, -5.4f}, {3.5f, R::LocalX, -2.7f}, {5.0f, R::LocalX, -5.4f}}},
      {"RollingSpikeCylinder",
       with<Obstacle16_RollingSpikeCylinder_Movement>(
           [](auto& c) { c.yRange = 2, c.zRange = 4, c.phaseTime = 1, c.stallTime = 0.5f; }),
       {{1.5f, R::LocalZ, -4}, {3.0f, R::LocalY, -2}, {4.5f, R::LocalZ, 0}, {6.0f, R::LocalY, 0},
        {6.0f, R::LocalZ, 0}}},
      {"PendulumsTakeTurns", pendulums,
       {{1.2f, R::AngleZ, -60, "Part1"}, {1.2f, R::AngleZ, 0, "Part2"}, {2.4f, R::AngleZ, 0, "Part1"},
        {3.6f, R::AngleZ, 60, "Part2"}, {4.8f, R::AngleZ, 0, "Part2"}, {6.0f, R::AngleZ, -60, "Part1"}}},
      // Half a turn the long way (InSine is at 29% halfway: +53.4, not the short way's -52),
      // a settle back, the same clockwise.
      {"SpikeBarrierSwingsHalfATurnEachWayAndSettles", with<Obstacle15_SpikeBarrier_Spin>(),
       {{0.5f, R::AngleZ, 0}, {1.5f, R::AngleZ, 182.5f * (1.0f - std::cos(glm::radians(45.0f)))},
        {2.5f, R::AngleZ, 182.5f}, {2.5f + 1.0f / 3.0f, R::AngleZ, 180}, {3.3333333f, R::AngleZ, 180},
        {5.3333333f, R::AngleZ, -2.5f}, {5.6666667f, R::AngleZ, 0}}},
      {"SpinnerTurnsEvenlyForever",
       with<Obstacle_SelfSpinner>([](auto& c) { c.spinningAxis = spinAxis::y, c.timePerRound = 2; }),
       {{0.5f, R::AngleY, 90}, {1.0f, R::AngleY, 180}, {1.5f, R::AngleY, 270}, {10.25f, R::AngleY, 45}}},
      {"AnticlockwiseSpinner",
       with<Obstacle_SelfSpinner>([](auto& c) { c.spinningAxis = spinAxis::z, c.timePerRound = 1, c.clockwise = false; }),
       {{0.25f, R::AngleZ, -90}}},
      {"StabbingSpikesStabRetractAndWait", with<Obstacle12_StabbingSpikes_Stab>(),
       {{0.6f, R::WorldY, 2.4f}, {1.6f, R::WorldY, 0}, {3.1f, R::WorldY, 0}, {3.7f, R::WorldY, 2.4f}}},
      {"SpikesWithoutStabbingWaitForTheirButton",
       with<Obstacle12_StabbingSpikes_Stab>([](auto& c) { c.stabbing = false; }), {{2.0f, R::WorldY, 0}}},
  };
  return k;
}

class ObstacleCycle : public ::testing::TestWithParam<Case> {};

// Plays one case in a single run: each check continues from where the last one stopped, and a
// failed one doesn't end the case, so the log shows which phase goes wrong first.
TEST_P(ObstacleCycle, MatchesItsPhaseTable) {
  const Case& c = GetParam();
  ObstacleScene s;
  c.author(s.obj);
  s.begin();
  for (const Check& k : c.checks) {
    s.runTo(k.atSec);
    const float got = read(s.target(k.part), k.what);
    EXPECT_LT(difference(got, k.expected, k.what), 2e-3f)
        << "at " << k.atSec << " s: " << got << " instead of " << k.expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ObstacleCycle, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Hundreds of cycles land on the authored pose again: each phase ends exactly on its target.
// Poses are read inside a stall, where a few microseconds of summed frame time do not count.
TEST(ObstacleCycleDrift, BarrierWallAndSpinnerReturnExactlyAfterManyCycles) {
  ObstacleScene barrier, wall, spinner;
  barrier.obj.addComponent<Obstacle15_SpikeBarrier_Spin>();
  wall.obj.transform().localPosition.x = 1.0f;
  wall.obj.addComponent<Obstacle11_SpikeWall_Stab>();
  spinner.dt = 1.0f / 128.0f;  // exact in binary, so 300 s of frames add up to 300 s
  auto& spin = spinner.obj.addComponent<Obstacle_SelfSpinner>();
  spin.spinningAxis = spinAxis::z;
  spin.timePerRound = 0.75f;
  for (ObstacleScene* s : {&barrier, &wall, &spinner}) s->begin();
  // A cycle takes 2 * (0.5 + 2 + 1/3) = 5.667 s, so 200 of them end at 1133.33 s; the extra 0.25 s
  // is the middle of the next 0.5 s stall, at angle 0.
  barrier.runTo(200 * (2 * (0.5f + 2.0f + 1.0f / 3.0f)) + 0.25f);
  wall.runTo(1.0f + 300 * 2.5f + 0.5f);  // the first retract, 300 stabs and retracts, half a stall
  spinner.runTo(400 * 0.75f);
  EXPECT_LT(difference(read(barrier.obj, Read::AngleZ), 0.0f, Read::AngleZ), 1e-3f);
  EXPECT_NEAR(wall.obj.transform().localPosition.x, 1.0f - 2.7f, 1e-4f);
  // The spinner has no stall to hide a time error in. At 480 degrees a second the limit of 0.01
  // degrees allows about 20 microseconds after 38400 frames, hence its exact step.
  EXPECT_LT(difference(read(spinner.obj, Read::AngleZ), 0.0f, Read::AngleZ), 1e-2f);
}

// Authored durations of zero or less would chain empty tweens without end: the obstacle is
// refused with one line and stays where it was authored.
TEST(ObstacleCycleFaults, ZeroOrNegativeDurationsLeaveTheObstacleStill) {
  // Entries that set no duration test the default one. The long box has moving switched on, since
  // without it the box stays put anyway (LongBoxNotMovingStaysPut) and its position would say
  // nothing about the duration.
  const std::vector<std::function<void(pf::GameObject&)>> faulty = {
      with<Obstacle1_MovingLongBox>([](auto& c) { c.moving = true; }),
      with<Obstacle1_MovingPanel>([](auto& c) { c.verticalMovingTime = -1; }),
      with<Obstacle13_SpikePit>(),
      with<Obstacle_XMovement>([](auto& c) { c.moving = true, c.movingRange = 3; }),
      with<Obstacle9_Axe>(),
      with<Obstacle16_RollingSpikeCylinder_Movement>([](auto& c) { c.zRange = 3; }),
      with<Obstacle_SelfSpinner>(),
  };
  for (size_t i = 0; i < faulty.size(); ++i) {
    // Capture and scene are new each round, so the counts belong to one entry. The capture comes
    // first, to be in place when begin() runs start().
    pf::log::LogCapture logs;
    ObstacleScene s;
    s.obj.transform().localPosition = {1, 2, 3};
    faulty[i](s.obj);
    s.begin();
    s.runTo(3.0f);
    EXPECT_EQ(logs.count("stays still"), 1u) << "case " << i;
    EXPECT_EQ(s.obj.transform().localPosition, glm::vec3(1, 2, 3)) << "case " << i;
    EXPECT_EQ(s.tweens.activeCount(), 0u) << "case " << i;
  }
}

TEST(ObstacleCycleFaults, PendulumsWithoutTheirPartsStayStill) {
  pf::log::LogCapture logs;
  ObstacleScene s;
  s.obj.addComponent<Obstacle19_DualRotatingPendulums>();
  s.begin();
  s.runTo(2.0f);
  EXPECT_EQ(logs.count("stays still"), 1u);
  EXPECT_EQ(s.tweens.activeCount(), 0u);
}

// A stabbing spike that runs on its own and is also fired by a button gets a second cycle.
TEST(ObstacleTraps, FiringRunningSpikesAddsAnOverlappingCycle) {
  ObstacleScene s;
  auto& spikes = s.obj.addComponent<Obstacle12_StabbingSpikes_Stab>();
  s.begin();
  s.runTo(0.3f);
  spikes.ChangeTrapStatus();
  s.runTo(0.6f);
  // Two tweens on the same object prove that firing neither restarts nor replaces the running
  // cycle.
  EXPECT_EQ(s.tweens.countFor(s.obj.ref()), 2u);
}

TEST(ObstacleTraps, SpikeBarrierOpensOnceByEightyDegrees) {
  for (bool clockwise : {true, false}) {
    ObstacleScene s;
    auto& barrier = s.obj.addComponent<Obstacle15_SpikeBarrier_Open>();
    barrier.startRotateCloclwise = clockwise;
    s.begin();
    s.runTo(1.0f);
    EXPECT_EQ(s.tweens.activeCount(), 0u) << "still until fired";
    barrier.ChangeTrapStatus();
    // Phases count from the firing at 1.0 s. At 2.1667 s, frame 260, the barrier is 2.5 degrees
    // past its final 80, and clockwise is the negative direction here.
    s.runTo(1.0f + 0.5f + 2.0f / 3.0f);
    EXPECT_LT(difference(read(s.obj, Read::AngleZ), clockwise ? -82.5f : 82.5f, Read::AngleZ), 2e-3f);
    barrier.ChangeTrapStatus();  // a second press changes nothing
    s.runTo(4.0f);
    EXPECT_LT(difference(read(s.obj, Read::AngleZ), clockwise ? -80.0f : 80.0f, Read::AngleZ), 2e-3f);
  }
}

TEST(ObstacleTraps, ManualSawRisesSlidesAndSinksOnce) {
  ObstacleScene s;
  auto& saw = s.obj.addComponent<Obstacle5_Saw_ManualTrigger>();
  s.begin();
  // The run starts here, at 0 s: up by 2.5 until 0.25 s, sideways to -11 until 0.75 s, down until
  // 1.0 s.
  saw.ChangeTrapStatus();
  s.runTo(0.25f);
  EXPECT_NEAR(s.obj.transform().localPosition.y, 2.5f, 1e-4f);
  s.runTo(0.75f);
  EXPECT_NEAR(s.obj.transform().localPosition.x, -11.0f, 1e-4f);
  s.runTo(1.0f);
  EXPECT_NEAR(s.obj.transform().localPosition.y, 0.0f, 1e-4f);
  saw.ChangeTrapStatus();
  s.runTo(3.0f);
  // Two seconds after the second press, twice the length of a run, the saw must rest exactly where
  // the first run left it.
  EXPECT_EQ(s.obj.transform().localPosition, glm::vec3(-11.0f, 0, 0));
}

}  // namespace
