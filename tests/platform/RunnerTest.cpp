/*
 * Drives scenes frame by frame, with no window or real time, and checks what components and queued
 * work get to see. Pointer input is scripted against frame numbers before the frames run, and a
 * probe component counts what arrives. The clock test ties frame count, scene time and the global
 * clock together. The queue tests hand work to a scene from other threads or from queued work
 * itself, and frame() runs it on the calling thread.
 */
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct PointerProbe : pf::Component {
  int downs = 0, ups = 0, heldFrames = 0;
  glm::vec2 last{0};
  uint32_t ticks() const override { return pf::TickUpdate; }
  // Adding the flags counts frames, so an edge that stayed up for two frames would show as 2
  // instead of 1.
  void update() override {
    const auto& p = scene().input().pointer();
    downs += p.down;
    ups += p.up;
    heldFrames += p.held;
    last = p.position;
  }
};

TEST(HeadlessRunner, ScriptedPointerEdgesAndHold) {
  pf::HeadlessRunner runner;
  auto& probe = runner.scene().createObject("probe").addComponent<PointerProbe>();
  // The pointer is held on frames 3 to 12, which gives the 10 held frames, and t carries x from
  // 100 to 300. The release on frame 13 is the up edge, and the position stays at 300 through
  // frame 20.
  runner.dragAt(3, 12, [](float t) { return glm::vec2(100.0f + 200.0f * t, 400.0f); });
  runner.releaseAt(13, {300, 400});
  runner.runFrames(20);
  EXPECT_EQ(probe.downs, 1);
  EXPECT_EQ(probe.ups, 1);
  EXPECT_EQ(probe.heldFrames, 10);
  EXPECT_FLOAT_EQ(probe.last.x, 300.0f);
}

TEST(HeadlessRunner, ClockAdvancesWithFramesAndRunUntilStops) {
  pf::HeadlessRunner runner({.stepSec = 0.02f, .clockStartMs = 1000});
  EXPECT_EQ(pf::clock().nowMs(), 1000);
  // 50 steps of 0.02 s make 1.0 s, and the clock goes from 1000 to 1000 + 50 * 20 = 2000 ms. The
  // small tolerance keeps rounding in the summed steps from costing an extra frame; 500 caps the
  // run if the condition never holds.
  const bool hit = runner.runUntil([&] { return runner.scene().time().time >= 1.0 - 1e-6; }, 500);
  EXPECT_TRUE(hit);
  EXPECT_EQ(runner.frame(), 50);
  EXPECT_EQ(pf::clock().nowMs(), 2000);
}

TEST(Random, RangesAndDeterminism) {
  pf::Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const int x = a.rangeInt(-3, 4);
    EXPECT_EQ(x, b.rangeInt(-3, 4));
    EXPECT_GE(x, -3);
    EXPECT_LT(x, 4);
    differs |= x != c.rangeInt(-3, 4);
    const float f = a.rangeFloat(2.0f, 5.0f);
    // b has to draw the float too, or it would fall one draw behind a and the next integer
    // comparison would fail.
    b.rangeFloat(2.0f, 5.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 5.0f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.rangeInt(5, 5), 5);  // empty range gives its lower end
}

// The frames drain while two producers are still queueing, so a race between enqueue and
// drain has the chance to happen (the ThreadSanitizer build, preset tsan, reports it).
TEST(MainThreadQueue, WorkFromOtherThreadsRunsOnTheFrameInOrderPerThread) {
  pf::Scene scene;
  constexpr int kPerThread = 2000;
  std::vector<int> seen[2];  // touched on the main thread only, by the queued work
  std::atomic<int> producersDone{0};
  // Holds both producers back until each thread exists, so their enqueues overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> producers;
  for (int p = 0; p < 2; ++p) {
    producers.emplace_back([&, p] {
      while (!go.load()) std::this_thread::yield();
      // p and i are copied because the work runs after the loop has moved on.
      for (int i = 0; i < kPerThread; ++i) scene.mainThread().enqueue([&seen, p, i] { seen[p].push_back(i); });
      // Counted after the last enqueue: once the frame loop reads 2, nothing more can arrive, so
      // an empty queue is final.
      producersDone.fetch_add(1);
    });
  }
  go = true;
  int frames = 0;
  // Ends once both producers are done and the queue is empty; no clock involved.
  while (producersDone.load() < 2 || scene.mainThread().size() > 0) {
    scene.frame(0.02f);
    ++frames;
    std::this_thread::yield();
  }
  for (auto& t : producers) t.join();
  EXPECT_GE(frames, 1);
  for (const auto& list : seen) {
    ASSERT_EQ(list.size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(list[static_cast<size_t>(i)], i);
  }
}

TEST(MainThreadQueue, WorkQueuedWhileDrainingRunsOnTheNextFrame) {
  pf::Scene scene;
  int ran = 0;
  scene.mainThread().enqueue([&] {
    ++ran;
    // Were this run in the same drain, ran would be 2 after the first frame, and work that
    // requeues itself would never let a frame end.
    scene.mainThread().enqueue([&] { ++ran; });
  });
  scene.frame(0.02f);
  EXPECT_EQ(ran, 1);
  scene.frame(0.02f);
  EXPECT_EQ(ran, 2);
}

}  // namespace
