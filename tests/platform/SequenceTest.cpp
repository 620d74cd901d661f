/*
 * Drives coroutine sequences and delayed calls one frame at a time and compares the frame numbers
 * at which they go on. A component starts them and the scene advances them, so nothing moves
 * between calls to run() except the first stretch of a sequence, which runs inside
 * startSequence(). Sequences report through pointers to the test's locals, where -1 stands for not
 * resumed yet.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

struct Host : pf::Component {};

struct Sequences : ::testing::Test {
  pf::Scene scene;
  // Needs scene to be built first, so it must stay declared below it.
  Host& host = scene.createObject("host").addComponent<Host>();
  void run(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) scene.frame(dt);
  }
};

pf::Sequence waitThenMark(float sec, int64_t* resumedFrame, const pf::Scene* scene, bool unscaled = false) {
  if (unscaled)
    co_await pf::waitUnscaledSeconds(sec);
  else
    co_await pf::waitSeconds(sec);
  *resumedFrame = scene->time().frameCount;
}

TEST_F(Sequences, HalfSecondWaitResumesThirtyFramesLaterAt60Hz) {
  run(1);
  int64_t resumed = -1;
  host.startSequence(waitThenMark(0.5f, &resumed, &scene));  // started in frame 1
  // 0.5 s is 30 frames of 1/60 s. Started in frame 1, the wait is still open after frame 30 and
  // ends in frame 31.
  run(29);
  EXPECT_EQ(resumed, -1);
  run(1);
  EXPECT_EQ(resumed, 31);
}

TEST_F(Sequences, TimeScaleStretchesScaledWaitsOnly) {
  scene.time().timeScale = 0.5f;
  int64_t scaled = -1, unscaled = -1;
  host.startSequence(waitThenMark(0.5f, &scaled, &scene));
  host.startSequence(waitThenMark(0.5f, &unscaled, &scene, true));
  // At half speed 60 frames bring 60 / 60 * 0.5 = 0.5 s of game time, twice the frames the
  // unscaled wait takes.
  run(60);
  EXPECT_EQ(unscaled, 30);
  EXPECT_EQ(scaled, 60);
}

// The player's pause holds game time (scaled waits, physics) while the UI's unscaled time runs.
TEST_F(Sequences, ThePauseHoldsScaledWaitsAndLetsUnscaledOnesRun) {
  int64_t scaled = -1, unscaled = -1;
  host.startSequence(waitThenMark(0.5f, &scaled, &scene));
  host.startSequence(waitThenMark(0.5f, &unscaled, &scene, true));
  scene.setPaused(true);
  run(60);
  EXPECT_EQ(unscaled, 30);
  EXPECT_EQ(scaled, -1);
  EXPECT_EQ(scene.time().deltaTime, 0.0f);
  EXPECT_EQ(scene.time().fixedTime, 0.0);
  scene.setPaused(false);
  run(30);
  // The 60 paused frames added nothing, so the full 30 frames of waiting come after them: 60 + 30
  // = 90.
  EXPECT_EQ(scaled, 90);
}

TEST_F(Sequences, NextFrameAndEagerStart) {
  std::vector<int64_t> frames;
  // Takes pointers as parameters instead of capturing: a coroutine copies its parameters into its
  // frame, but captures stay in the lambda object.
  auto seq = [](std::vector<int64_t>* out, const pf::Scene* s) -> pf::Sequence {
    out->push_back(s->time().frameCount);
    co_await pf::nextFrame();
    out->push_back(s->time().frameCount);
    co_await pf::nextFrame();
    out->push_back(s->time().frameCount);
  };
  run(1);
  host.startSequence(seq(&frames, &scene));
  EXPECT_EQ(frames, std::vector<int64_t>{1});  // ran up to its first wait at once
  run(2);
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(scene.runningSequenceCount(), 0u);
}

TEST_F(Sequences, CancelledByStopAndByDestroyOfTheOwner) {
  int64_t a = -1, b = -1;
  const auto id = host.startSequence(waitThenMark(0.1f, &a, &scene));
  host.startSequence(waitThenMark(0.1f, &b, &scene));
  host.stopSequence(id);
  scene.destroy(host.gameObject());
  run(30);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(scene.runningSequenceCount(), 0u);
}

TEST_F(Sequences, DeactivatingTheObjectStopsItsSequences) {
  int64_t a = -1;
  host.startSequence(waitThenMark(0.1f, &a, &scene));
  host.gameObject().setActive(false);
  // Switched back on before any frame runs: the stop happens at deactivation and is not undone.
  host.gameObject().setActive(true);
  run(30);
  EXPECT_EQ(a, -1);
}

TEST_F(Sequences, InvokeAfterDelayAndCancelAll) {
  int fired = 0, cancelled = 0;
  host.invoke("Fire", 0.25f, [&] { ++fired; });
  host.invoke("Other", 0.25f, [&] { ++cancelled; });
  host.invoke("Other2", 0.3f, [&] { ++cancelled; });
  EXPECT_TRUE(host.isInvoking("Fire"));
  host.cancelInvoke("Other");
  // 0.25 s is 15 frames, so 14 are one too few.
  run(14);
  EXPECT_EQ(fired, 0);
  run(1);
  EXPECT_EQ(fired, 1);
  // Without a name it drops whatever is pending; Other2, due after 18 frames, is still waiting at
  // frame 15.
  host.cancelInvoke();
  run(30);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(host.isInvoking("Fire"));
}

TEST_F(Sequences, WaitUntilChecksOncePerFrame) {
  bool flag = false;
  int64_t resumed = -1;
  auto seq = [](bool* f, int64_t* r, const pf::Scene* s) -> pf::Sequence {
    co_await pf::waitUntil([f] { return *f; });
    *r = s->time().frameCount;
  };
  host.startSequence(seq(&flag, &resumed, &scene));
  run(5);
  flag = true;
  run(1);
  EXPECT_EQ(resumed, 6);
}

TEST_F(Sequences, ASequenceMayStartAnotherAndStopItself) {
  int inner = 0;
  auto innerSeq = [](int* n) -> pf::Sequence {
    ++*n;
    co_await pf::nextFrame();
    ++*n;
  };
  auto outer = [&](Host* h) -> pf::Sequence {
    co_await pf::nextFrame();
    h->startSequence(innerSeq(&inner));
    // Called from inside a sequence it stops, whose body still runs on to the next co_await. The
    // inner one has counted once, up to its first wait, and stays at 1.
    h->stopAllSequences();  // stops itself and the inner one
    co_await pf::nextFrame();
    ADD_FAILURE() << "outer resumed after stopping itself";
  };
  host.startSequence(outer(&host));
  run(5);
  EXPECT_EQ(inner, 1);
}

}  // namespace
