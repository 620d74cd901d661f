#pragma once
// The primary pointer (mouse or first finger). Multi-touch is off: only one pointer is tracked.
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>

namespace pf {

struct Pointer {
  bool down = false;      // went down this frame
  bool up = false;        // went up this frame
  bool held = false;      // is down now
  glm::vec2 position{0};  // pixels, origin bottom-left (as the game's screen maths expects)
  bool overUI = false;    // over a visible widget that takes input
};

// One pointer event as the input applied it, with the scene frame it belongs to: the frame
// about to run when it comes before the frame (a front end, a headless script), or the frame
// that drains it from the main-thread queue. Either way it acts from that frame's start on.
struct PointerEvent {
  enum class Kind : uint8_t { Press, Release, Move };
  Kind kind = Kind::Move;
  glm::vec2 position{0};
  int64_t frame = 0;
};

class Input {
public:
  const Pointer& pointer() const { return pointer_; }

  // Fed by the front end or the headless runner before the frame runs.
  void press(glm::vec2 pos);
  void release(glm::vec2 pos);
  void moveTo(glm::vec2 pos);
  void setOverUI(bool over) { pointer_.overUI = over; }
  // Clears the one-frame edges; called by the scene at the end of each frame.
  void endFrame();

  bool multiTouchEnabled = false;
  // Sees every press, release and move as it is applied (the record of a run); empty unless
  // a recorder is attached.
  std::function<void(const PointerEvent&)> onEvent;

private:
  void tell(PointerEvent::Kind kind, glm::vec2 pos) {
    if (onEvent) onEvent({kind, pos, framesEnded_ + 1});
  }
  Pointer pointer_;
  int64_t framesEnded_ = 0;  // frames the scene has finished: the next one is framesEnded_ + 1
};

struct Screen {
  int width = 540;
  int height = 960;
  // Safe area in pixels (x, y, w, h); the whole screen unless a device reports a notch.
  int safeX = 0, safeY = 0, safeW = 540, safeH = 960;
  void resize(int w, int h) { width = w; height = h; safeX = 0; safeY = 0; safeW = w; safeH = h; }
};

}  // namespace pf
