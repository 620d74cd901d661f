/*
 * Turns press, release and move calls into pointer state with one-frame edges, telling onEvent
 * before each change.
 */
#include "platform/scene/Input.h"

namespace pf {

void Input::press(glm::vec2 pos) {
  tell(PointerEvent::Kind::Press, pos);
  pointer_.position = pos;
  // A repeated press while held raises no new edge.
  if (!pointer_.held) pointer_.down = true;
  pointer_.held = true;
}

void Input::release(glm::vec2 pos) {
  tell(PointerEvent::Kind::Release, pos);
  pointer_.position = pos;
  if (pointer_.held) pointer_.up = true;
  pointer_.held = false;
}

void Input::moveTo(glm::vec2 pos) {
  tell(PointerEvent::Kind::Move, pos);
  pointer_.position = pos;
}

void Input::endFrame() {
  pointer_.down = false;
  pointer_.up = false;
  // From here tell() stamps events with the following frame.
  ++framesEnded_;
}

}  // namespace pf
