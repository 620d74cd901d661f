/*
 * Records a scene's pointer events through the input's onEvent callback and replays them from a
 * frame-start hook. The playback walks its list once with a cursor, so events must be sorted by
 * frame. Hook and playback share one State, which keeps the list valid whichever goes first.
 */
#include "platform/runner/InputRecord.h"

#include "platform/scene/Scene.h"

namespace pf {

InputRecorder::InputRecorder(Scene& scene) : scene_(scene) {
  scene_.input().onEvent = [this](const PointerEvent& e) { events_.push_back(e); };
}

// The callback captured this, so it must not outlive the recorder.
InputRecorder::~InputRecorder() { scene_.input().onEvent = nullptr; }

struct InputPlayback::State {
  std::vector<PointerEvent> events;
  size_t next = 0;
  bool alive = true;
};

InputPlayback::InputPlayback(Scene& scene, std::vector<PointerEvent> events) : state_(std::make_shared<State>()) {
  state_->events = std::move(events);
  // The lambda holds its own reference to the state; after the playback dies, alive is false and
  // the hook returns at once.
  scene.addFrameStartHook([&scene, s = state_] {
    if (!s->alive) return;
    const int64_t frame = scene.time().frameCount;
    Input& input = scene.input();
    // An event of a frame that has gone by (a record starting mid-run) is applied now.
    for (; s->next < s->events.size() && s->events[s->next].frame <= frame; ++s->next) {
      const PointerEvent& e = s->events[s->next];
      switch (e.kind) {
        case PointerEvent::Kind::Press: input.press(e.position); break;
        case PointerEvent::Kind::Release: input.release(e.position); break;
        case PointerEvent::Kind::Move: input.moveTo(e.position); break;
      }
    }
  });
}

InputPlayback::~InputPlayback() { state_->alive = false; }

size_t InputPlayback::applied() const { return state_->next; }
size_t InputPlayback::total() const { return state_->events.size(); }

}  // namespace pf
