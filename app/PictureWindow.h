#pragma once
// What every window of the executable shares: UI pictures loaded from the assets (the
// resources must outlive the renderer that uploads them), and the hidden fixed-step window the
// picture commands render through, so the same command gives the same picture.
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/sdl/WindowRunner.h"

#include <SDL.h>

#include <string>
#include <utility>

namespace app {

// The picture commands open a hidden window per picture, and each window alone would start and
// stop SDL's video system: a new display connection per picture. Under xvfb-run a later
// connection can fail (other xvfb-runs racing for the same display number), SDL then falls back
// to its offscreen driver and the command stopped half-way saying there was no display. Held
// for the whole command, one connection serves every window (SDL counts the starts).
class DisplaySession {
public:
  DisplaySession() : started_(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
  ~DisplaySession() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;

private:
  bool started_;
};

// The renderer asks once per sprite and keeps the texture it uploads, so the pixels are decoded
// straight into its upload buffer and freed with it: no copy stays behind in the cache.
inline void loadSpritesFrom(pf::Resources& resources, pf::WindowRunnerDef& def) {
  def.renderer.loadSprite = [&resources](const std::string& path, pf::PixelBuffer& out) {
    pf::Image img;
    std::string error;
    if (!resources.readImage(path, img, &error)) {
      pf::log::warn("resource: {}", error);
      return false;
    }
    out.width = img.width;
    out.height = img.height;
    out.rgba = std::move(img.rgba);
    return true;
  };
}

inline pf::WindowRunnerDef pictureWindow(pf::Resources& resources, int width, int height) {
  pf::WindowRunnerDef def;
  loadSpritesFrom(resources, def);
  def.window.width = width;
  def.window.height = height;
  def.window.hidden = true;
  def.window.vsync = false;
  def.fixedStepSec = 1.0f / 60.0f;
  return def;
}

}  // namespace app
