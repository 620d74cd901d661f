// Timing of tweens: when they start, what they read at the start, loops, chained cycles, time
// scale, killing and the death of their object.
#include "TweenTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using tweentest::TweenFixture;
constexpr float kDt = 1.0f / 60.0f;

struct Tweens : TweenFixture {};

TEST_F(Tweens, OneSecondMoveMadeBetweenFramesEndsOnTheSixtiethFrame) {
  int completed = 0;
  tweens.move(obj, {.to = {0, 0, 6}, .durationSec = 1.0f, .ease = pf::Ease::Linear,
                    .onComplete = [&] { ++completed; }});
  run(30);
  EXPECT_NEAR(obj.transform().position().z, 3.0f, 1e-4f);
  run(29);
  EXPECT_EQ(completed, 0);
  run(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(obj.transform().position(), glm::vec3(0, 0, 6));
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(Tweens, DefaultEaseIsOutQuad) {
  tweens.move(obj, {.to = {0, 0, 4}, .durationSec = 1.0f});
  run(30);
  EXPECT_NEAR(obj.transform().position().z, 4.0f * 0.75f, 1e-3f);
}

TEST_F(Tweens, StartValueIsReadAfterTheDelayNotAtCreation) {
  obj.transform().localPosition = {1, 0, 0};
  tweens.move(obj, {.to = {12, 0, 0}, .space = pf::Space::Local, .relative = true, .durationSec = 0.5f,
                    .delaySec = 0.5f, .ease = pf::Ease::Linear});
  run(15);
  EXPECT_EQ(obj.transform().localPosition.x, 1.0f);  // the delay does not touch the object
  obj.transform().localPosition.x = 100.0f;          // something else moves it meanwhile
  run(15 + 15);
  EXPECT_NEAR(obj.transform().localPosition.x, 106.0f, 1e-3f);
  run(20);
  EXPECT_EQ(obj.transform().localPosition.x, 112.0f);
}

TEST_F(Tweens, OnStartRunsOnceWhenTheDelayEnds) {
  std::vector<int64_t> startFrames;
  tweens.scale(obj, {.to = {2, 2, 2}, .durationSec = 0.25f, .delaySec = 0.5f, .loops = 3,
                     .onStart = [&] { startFrames.push_back(scene.time().frameCount); }});
  run(120);
  ASSERT_EQ(startFrames.size(), 1u);
  EXPECT_EQ(startFrames[0], 30);
}

TEST_F(Tweens, YoyoLoopsReturnExactlyToTheStart) {
  const glm::vec3 start{0.1f, 0.3f, -0.7f};
  obj.transform().localPosition = start;
  int completed = 0;
  // 2000 legs = 1000 there-and-back cycles at a frame rate that does not divide the leg.
  tweens.move(obj, {.to = {12.345f, -3.21f, 7.7f}, .space = pf::Space::Local, .durationSec = 0.37f,
                    .ease = pf::Ease::InOutCubic, .loops = 2000, .loopType = pf::LoopType::Yoyo,
                    .onComplete = [&] { ++completed; }});
  const int frames = runUntil([&] { return completed > 0; }, 50000, 1.0f / 47.0f);
  ASSERT_GT(frames, 0);
  EXPECT_EQ(obj.transform().localPosition, start);
}

TEST_F(Tweens, OddYoyoCountEndsAtTheTargetAndRestartJumpsBack) {
  auto& other = scene.createObject("other");
  tweens.move(obj, {.to = {0, 0, 1}, .durationSec = 0.1f, .loops = 3, .loopType = pf::LoopType::Yoyo});
  tweens.move(other, {.to = {0, 0, 1}, .durationSec = 0.1f, .ease = pf::Ease::Linear, .loops = 2});
  run(9);  // 0.15 s: the second loop is half done
  EXPECT_NEAR(other.transform().position().z, 0.5f, 1e-3f);
  run(20);
  EXPECT_EQ(obj.transform().position(), glm::vec3(0, 0, 1));
  EXPECT_EQ(other.transform().position(), glm::vec3(0, 0, 1));
}

TEST_F(Tweens, IncrementalLoopsContinueFromEachEnd) {
  tweens.move(obj, {.to = {1, 0, 0}, .relative = true, .durationSec = 0.2f, .loops = 3,
                    .loopType = pf::LoopType::Incremental});
  run(18);  // 0.3 s: half of the second loop
  EXPECT_GT(obj.transform().position().x, 1.0f);
  EXPECT_LT(obj.transform().position().x, 2.0f);
  run(30);
  EXPECT_NEAR(obj.transform().position().x, 3.0f, 1e-5f);
}

TEST_F(Tweens, EndlessLoopsKeepRunningUntilKilled) {
  const pf::TweenId id = tweens.move(obj, {.to = {0, 1, 0}, .durationSec = 0.1f, .loops = -1,
                                           .loopType = pf::LoopType::Yoyo});
  run(600);
  EXPECT_TRUE(tweens.isActive(id));
  EXPECT_TRUE(tweens.kill(id));
  EXPECT_FALSE(tweens.isActive(id));
  EXPECT_FALSE(tweens.kill(id));
}

// An obstacle cycle written the way obstacles write it: each phase is a relative tween made in
// the previous phase's onComplete, with a stall before each move.
struct Cycle {
  pf::TweenSystem* tweens;
  pf::GameObject* obj;
  std::vector<double>* cycleEnds;
  void left() {
    tweens->move(*obj, {.to = {-7.5f, 0, 0}, .space = pf::Space::Local, .relative = true,
                        .durationSec = 0.313f, .delaySec = 0.047f, .ease = pf::Ease::InOutSine,
                        .onComplete = [this] { right(); }});
  }
  void right() {
    tweens->move(*obj, {.to = {7.5f, 0, 0}, .space = pf::Space::Local, .relative = true,
                        .durationSec = 0.313f, .delaySec = 0.047f, .ease = pf::Ease::InOutSine,
                        .onComplete = [this] {
                          cycleEnds->push_back(obj->scene().time().time);
                          left();
                        }});
  }
};

TEST_F(Tweens, ChainedCycleKeepsExactTimeAndPlaceOverAThousandCycles) {
  obj.transform().localPosition = {0.1f, 2.0f, 3.0f};
  std::vector<double> ends;
  std::vector<float> xs;
  Cycle cycle{&tweens, &obj, &ends};
  cycle.left();
  size_t seen = 0;
  const double period = 2 * (double(0.313f) + double(0.047f));
  while (ends.size() < 1000) {
    scene.frame(kDt);
    if (ends.size() != seen) {
      seen = ends.size();
      xs.push_back(obj.transform().localPosition.x);
    }
    ASSERT_LT(scene.time().frameCount, 50000);
  }
  // Each cycle ends on the first frame at or after k periods: the overshoot of every phase is
  // carried into the next, so nothing is lost frame by frame.
  for (size_t k = 0; k < ends.size(); ++k) {
    const double ideal = static_cast<double>(k + 1) * period;
    ASSERT_GE(ends[k], ideal - 1e-4) << "cycle " << k;
    ASSERT_LT(ends[k], ideal + kDt + 1e-4) << "cycle " << k;
  }
  for (float x : xs) ASSERT_NEAR(x, 0.1f, 1e-5f);
  EXPECT_EQ(xs.back(), xs[1]);  // any rounding happened once, not a cycle at a time
}

// The spike barrier's swing: beyond-360 half turns and fast settles on world z, chained.
TEST_F(Tweens, ChainedRotationCycleReturnsToItsExactAngle) {
  obj.transform().setEulerAngles({0, 30, 0});
  const glm::quat start = obj.transform().rotation();
  int cycles = 0;
  std::function<void()> p1, p2, p3, p4;
  auto rot = [&](float dz, pf::RotateMode mode, pf::Ease ease, float delay, std::function<void()>* next) {
    tweens.rotate(obj, {.to = {0, 0, dz}, .mode = mode, .relative = true, .durationSec = 0.2f,
                        .delaySec = delay, .ease = ease, .onComplete = [next] { (*next)(); }});
  };
  p1 = [&] { rot(182.5f, pf::RotateMode::FastBeyond360, pf::Ease::InSine, 0.05f, &p2); };
  p2 = [&] { rot(-2.5f, pf::RotateMode::Fast, pf::Ease::OutCubic, 0.0f, &p3); };
  p3 = [&] { rot(-182.5f, pf::RotateMode::FastBeyond360, pf::Ease::InSine, 0.05f, &p4); };
  p4 = [&] {
    ++cycles;
    rot(2.5f, pf::RotateMode::Fast, pf::Ease::OutCubic, 0.0f, &p1);
  };
  // Count completed settles back to the start: p4 starts the last settle; finish it.
  p1();
  while (cycles < 1000) {
    scene.frame(kDt);
    ASSERT_LT(scene.time().frameCount, 100000);
  }
  tweens.killTarget(obj, true);  // completes the last settle without starting p1 again
  // The angles are carried from phase to phase, not re-read from the quaternion, so the sum
  // 182.5 - 2.5 - 182.5 + 2.5 is exact and the barrier is back bit for bit.
  EXPECT_EQ(obj.transform().rotation(), start);
}

TEST_F(Tweens, HalfTimeScaleTakesTwiceAsLongUnscaledIgnoresIt) {
  auto& ui = scene.createObject("ui");
  scene.time().timeScale = 0.5f;
  bool scaledDone = false, unscaledDone = false;
  tweens.move(obj, {.to = {1, 0, 0}, .durationSec = 1.0f, .onComplete = [&] { scaledDone = true; }});
  tweens.move(ui, {.to = {1, 0, 0}, .durationSec = 1.0f, .unscaledTime = true,
                   .onComplete = [&] { unscaledDone = true; }});
  EXPECT_EQ(runUntil([&] { return unscaledDone; }, 500), 60);
  EXPECT_FALSE(scaledDone);
  EXPECT_EQ(runUntil([&] { return scaledDone; }, 500), 60);  // 120 frames in all
}

TEST_F(Tweens, KillTargetStopsOnlyThatObjectsTweens) {
  auto& other = scene.createObject("other");
  int completes = 0;
  tweens.move(obj, {.to = {0, 0, 10}, .durationSec = 1.0f, .onComplete = [&] { ++completes; }});
  tweens.scale(obj, {.to = {3, 3, 3}, .durationSec = 1.0f, .onComplete = [&] { ++completes; }});
  tweens.move(other, {.to = {0, 0, 10}, .durationSec = 1.0f});
  run(30);
  const glm::vec3 held = obj.transform().position();
  EXPECT_EQ(tweens.killTarget(obj), 2);
  EXPECT_EQ(tweens.countFor(obj.ref()), 0u);
  run(60);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(obj.transform().position(), held);
  EXPECT_EQ(other.transform().position(), glm::vec3(0, 0, 10));
}

TEST_F(Tweens, KillWithCompleteJumpsToTheFinalValueAndCallsBack) {
  int completes = 0;
  const pf::TweenId id = tweens.move(obj, {.to = {0, 0, 10}, .durationSec = 1.0f, .delaySec = 5.0f,
                                           .loops = 2, .loopType = pf::LoopType::Yoyo,
                                           .onComplete = [&] { ++completes; }});
  run(3);
  EXPECT_TRUE(tweens.kill(id, true));
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(obj.transform().position(), glm::vec3(0));  // two yoyo legs end where they began
  const pf::TweenId s = tweens.scale(obj, {.to = {2, 2, 2}, .durationSec = 1.0f});
  run(1);
  tweens.kill(s, true);
  EXPECT_EQ(obj.transform().localScale, glm::vec3(2));
}

TEST_F(Tweens, DestroyedTargetStopsTheTweenWithoutCallbacks) {
  int updates = 0, completes = 0;
  tweens.move(obj, {.to = {0, 0, 10}, .durationSec = 1.0f, .onUpdate = [&] { ++updates; },
                    .onComplete = [&] { ++completes; }});
  run(10);
  const int before = updates;
  scene.destroy(obj);  // marked now, freed at the end of the next frame
  run(120);
  EXPECT_EQ(updates, before);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(Tweens, ValueTweenDiesWithItsOwnerAndFreeOnesRunOn) {
  auto& owner = scene.createObject("owner");
  float owned = 0.0f, free = 0.0f;
  tweens.value(pf::FloatTween{.from = 0.0f, .to = 1.0f, .setter = [&](const float& v) { owned = v; },
                              .owner = owner.ref(), .durationSec = 1.0f});
  tweens.value(pf::FloatTween{.from = 0.0f, .to = 1.0f, .setter = [&](const float& v) { free = v; },
                              .durationSec = 1.0f});
  run(30);
  const float held = owned;
  scene.destroy(owner);
  run(40);
  EXPECT_EQ(owned, held);
  EXPECT_EQ(free, 1.0f);
}

TEST_F(Tweens, ValueTweenWithGetterReadsItsStartWhenItStarts) {
  glm::vec4 colour{1, 0, 0, 1};
  tweens.value(pf::ColorTween{.to = {0, 0, 1, 0}, .setter = [&](const glm::vec4& c) { colour = c; },
                              .getter = [&] { return colour; }, .durationSec = 0.5f, .delaySec = 0.5f,
                              .ease = pf::Ease::Linear});
  run(15);
  colour = {0, 1, 0, 1};
  run(30);  // half way
  EXPECT_NEAR(colour.g, 0.5f, 1e-3f);
  EXPECT_NEAR(colour.b, 0.5f, 1e-3f);
  EXPECT_NEAR(colour.r, 0.0f, 1e-6f);
  run(20);
  EXPECT_EQ(colour, glm::vec4(0, 0, 1, 0));
}

TEST_F(Tweens, CallbacksMayKillAndStartTweensDuringTheStep) {
  auto& other = scene.createObject("other");
  const pf::TweenId victim = tweens.move(other, {.to = {0, 0, 5}, .durationSec = 2.0f});
  int started = 0;
  tweens.delayedCall(0.5f, [&] {
    tweens.kill(victim);
    tweens.delayedCall(0.0f, [&] { ++started; });
  });
  run(31);
  EXPECT_FALSE(tweens.isActive(victim));
  EXPECT_EQ(started, 1);
}

TEST_F(Tweens, SystemIsFoundFromItsScene) {
  EXPECT_EQ(pf::TweenSystem::of(scene), &tweens);
  pf::Scene other;
  EXPECT_EQ(pf::TweenSystem::of(other), nullptr);
  {
    pf::TweenSystem second(other);
    EXPECT_EQ(pf::TweenSystem::of(other), &second);
  }
  EXPECT_EQ(pf::TweenSystem::of(other), nullptr);
  other.frame(kDt);  // the destroyed system is no longer stepped
}

}  // namespace
