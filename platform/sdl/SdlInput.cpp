/*
 * Drains the SDL event queue and splits it in two: pointer events go straight into the scene's
 * input, while quit, keys and window changes come back as flags for the caller. Mouse and touch
 * positions both end up as drawable pixels, the mouse through toPointer() and fingers by scaling
 * their 0..1 coordinates. The finger that owns the pointer is remembered between polls in
 * activeFinger_.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/render/UiLayout.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL2/SDL.h>

namespace pf {

// Scales first, then flips y. With a 540x960 window and a 1080x1920 drawable, (270, 240) becomes
// (540, 1440). A zero window size uses scale 1 instead of dividing by zero.
glm::vec2 SdlInput::toPointer(float x, float y, int windowW, int windowH, int drawableW,
                              int drawableH) {
  const float sx = windowW > 0 ? static_cast<float>(drawableW) / windowW : 1.0f;
  const float sy = windowH > 0 ? static_cast<float>(drawableH) / windowH : 1.0f;
  return {x * sx, static_cast<float>(drawableH) - y * sy};
}

FrontEndEvents SdlInput::poll(Scene& scene, const SdlWindow& window) {
  FrontEndEvents out;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  window.windowSize(ww, wh);
  window.drawableSize(dw, dh);
  Input& input = scene.input();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const bool pointerEvent = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                              e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERDOWN ||
                              e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP;
    // Skipped events have already left the queue, so they cannot reach the scene in a later poll.
    if (pointerEvent && !devicePointer) continue;
    switch (e.type) {
      case SDL_QUIT: out.quit = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.focusLost = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.focusGained = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          out.resized = true;
          // Read again so that pointer events later in the same drain convert with the new sizes.
          window.windowSize(ww, wh);
          window.drawableSize(dw, dh);
        }
        break;
      case SDL_KEYDOWN:
        // Without this, holding Escape would set the pause toggle again in poll after poll.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) out.togglePause = true;
        if (e.key.keysym.sym == SDLK_F1) out.toggleOverlay = true;
        break;
      // Touches also arrive as synthesized mouse events; those are skipped so a tap counts once.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        input.press(toPointer(static_cast<float>(e.button.x), static_cast<float>(e.button.y), ww, wh, dw, dh));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        input.release(toPointer(static_cast<float>(e.button.x), static_cast<float>(e.button.y), ww, wh, dw, dh));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.moveTo(toPointer(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), ww, wh, dw, dh));
        break;
      // Finger positions are normalised to the window; only the first finger drives the pointer.
      case SDL_FINGERDOWN:
        if (activeFinger_ >= 0) break;
        activeFinger_ = e.tfinger.fingerId;
        input.press({e.tfinger.x * dw, (1.0f - e.tfinger.y) * dh});
        break;
      case SDL_FINGERMOTION:
        if (e.tfinger.fingerId != activeFinger_) break;
        input.moveTo({e.tfinger.x * dw, (1.0f - e.tfinger.y) * dh});
        break;
      case SDL_FINGERUP:
        if (e.tfinger.fingerId != activeFinger_) break;
        // Frees the pointer for the next touch down. A finger already resting on the screen does
        // not take over, since its motion fails the id check.
        activeFinger_ = -1;
        input.release({e.tfinger.x * dw, (1.0f - e.tfinger.y) * dh});
        break;
      default: break;
    }
  }
  // Done after the drain, so the test uses the pointer's final position for this poll.
  input.setOverUI(isPointOverUI(scene, input.pointer().position));
  return out;
}

}  // namespace pf
