#pragma once
// A run's pointer input, recorded as the scene's input applies it and fed back frame by frame,
// whatever drives the scene (a window, the headless runner, the automatic player): the seam a
// replay needs, since with the same seed, clock start and store everything else repeats.
//
//   pf::InputRecorder rec(scene);        // ... the run ...
//   std::vector<pf::PointerEvent> events = rec.events();
//   pf::InputPlayback play(other, events);  // other scene: the same events at the same frames
#include "platform/scene/Input.h"

#include <memory>
#include <vector>

namespace pf {

class Scene;

// Keeps every pointer event of the scene while it lives. One recorder per scene at a time.
class InputRecorder {
public:
  explicit InputRecorder(Scene& scene);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  const std::vector<PointerEvent>& events() const { return events_; }

private:
  Scene& scene_;
  std::vector<PointerEvent> events_;
};

// Applies recorded events at the start of their frames (a frame-start hook, before the
// main-thread queue drains): where the recorded ones took effect, whether they came before the
// frame or from the queue. Events must be in frame order. The scene may outlive the playback
// (the hook then does nothing).
class InputPlayback {
public:
  InputPlayback(Scene& scene, std::vector<PointerEvent> events);
  ~InputPlayback();
  InputPlayback(const InputPlayback&) = delete;
  InputPlayback& operator=(const InputPlayback&) = delete;
  size_t applied() const;
  size_t total() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace pf
