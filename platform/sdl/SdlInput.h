#pragma once
// SDL events -> the scene's pointer and the front end's keys. The mouse is the finger: the
// left button and the first touch both drive the one pointer. Positions are converted from
// SDL's top-left window units to the pointer's pixels with the origin bottom-left.
#include <glm/vec2.hpp>

#include <cstdint>

namespace pf {

class Scene;
class SdlWindow;

struct FrontEndEvents {
  bool quit = false;
  bool togglePause = false;    // Escape
  bool toggleOverlay = false;  // F1: frame-time display
  bool resized = false;
  bool focusLost = false;    // the app went to the background (resign active)
  bool focusGained = false;  // and came back (become active)
};

class SdlInput {
public:
  // Drains SDL's queue into the scene's input; returns what the front end must act on.
  FrontEndEvents poll(Scene& scene, const SdlWindow& window);

  // Converts a window position (SDL units, top-left origin) to pointer pixels.
  static glm::vec2 toPointer(float x, float y, int windowW, int windowH, int drawableW,
                             int drawableH);

  // False: the mouse and touches do not reach the scene (a replay drives its pointer); keys and
  // window events still do.
  bool devicePointer = true;

private:
  int64_t activeFinger_ = -1;  // the touch that owns the pointer, -1 when none
};

}  // namespace pf
