// A run's pointer recorded at the scene's input and fed back into another scene: the same
// pointer state on every frame, whether the events came from a script before the frame or from
// the main-thread queue during it (as the window's automatic player sends them).
#include "platform/runner/HeadlessRunner.h"
#include "platform/runner/InputRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen {
  int64_t frame;
  bool down, up, held;
  glm::vec2 position;
  bool operator==(const Seen&) const = default;
};

// What behaviours see of the pointer, frame by frame.
struct PointerTrace : pf::Component {
  std::vector<Seen> seen;
  uint32_t ticks() const override { return pf::TickUpdate; }
  void update() override {
    const pf::Pointer& p = scene().input().pointer();
    seen.push_back({scene().time().frameCount, p.down, p.up, p.held, p.position});
  }
};

// Taps through the main-thread queue from inside a frame, as the window's bot does.
struct QueuedTapper : pf::Component {
  uint32_t ticks() const override { return pf::TickUpdate; }
  void update() override {
    pf::Scene* s = &scene();
    const int64_t f = s->time().frameCount;
    if (f == 20) s->mainThread().enqueue([s] { s->input().press({50, 60}); });
    if (f == 22) s->mainThread().enqueue([s] { s->input().moveTo({70, 60}); });
    if (f == 23) s->mainThread().enqueue([s] { s->input().release({70, 60}); });
  }
};

TEST(InputRecord, APlaybackGivesEveryFrameThePointerTheRecordedRunHad) {
  std::vector<pf::PointerEvent> events;
  std::vector<Seen> recorded;
  {
    pf::HeadlessRunner runner;
    pf::Scene& scene = runner.scene();
    auto& trace = scene.createObject("trace").addComponent<PointerTrace>();
    scene.createObject("tapper").addComponent<QueuedTapper>();
    pf::InputRecorder recorder(scene);
    runner.dragAt(3, 8, [](float t) { return glm::vec2(100.0f + 50.0f * t, 400.0f); });
    runner.releaseAt(9, {150, 400});
    runner.runFrames(30);
    events = recorder.events();
    recorded = trace.seen;
  }
  ASSERT_EQ(events.size(), 6u + 1u + 3u);
  EXPECT_EQ(events.front().frame, 3) << "a scripted press belongs to the frame it comes before";
  EXPECT_EQ(events.front().kind, pf::PointerEvent::Kind::Press);
  EXPECT_EQ(events[7].frame, 21) << "a queued press belongs to the frame that drains it";
  EXPECT_EQ(events.back().frame, 24);

  pf::HeadlessRunner again;
  auto& trace = again.scene().createObject("trace").addComponent<PointerTrace>();
  pf::InputPlayback playback(again.scene(), events);
  again.runFrames(30);
  EXPECT_EQ(playback.applied(), events.size());
  ASSERT_EQ(trace.seen.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(trace.seen[i], recorded[i]) << "frame " << i + 1;
}

TEST(InputRecord, AMutedScriptIsDroppedAndARecorderLeavesTheInputAsItFoundIt) {
  pf::HeadlessRunner runner;
  pf::Scene& scene = runner.scene();
  {
    pf::InputRecorder recorder(scene);
    runner.muteScript(true);
    runner.pressAt(2, {10, 10});
    runner.muteScript(false);
    runner.releaseAt(3, {10, 10});
    runner.runFrames(4);
    ASSERT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(recorder.events()[0].kind, pf::PointerEvent::Kind::Release);
  }
  EXPECT_FALSE(scene.input().onEvent) << "the recorder detached";
  EXPECT_FALSE(scene.input().pointer().held);
}

}  // namespace
