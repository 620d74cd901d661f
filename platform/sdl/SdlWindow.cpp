#include "platform/sdl/SdlWindow.h"

#include "platform/core/Log.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdlib>

namespace pf {

bool isVirtualVideoDriver(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

#ifdef __linux__
namespace {

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace
#endif

bool displayAvailable() {
#ifdef __linux__
  // Without a display server SDL still finds a driver that draws nowhere (offscreen) and
  // starts a whole GL stack for it; a driver asked for by name is always tried.
  return envSet("SDL_VIDEODRIVER") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const SdlWindowDef& def) {
  close();
  if (!displayAvailable()) {
    lastError_ = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return false;
  }
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool named = asked && *asked;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    lastError_ = std::string("no display (") + SDL_GetError() + ")";
    return false;
  }
  sdlStarted_ = true;
  // Without a display server SDL quietly falls back to its offscreen or dummy driver: a
  // window nobody can see that never closes. Only a driver asked for by name (screenshots,
  // tests) may be one of those.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (isVirtualVideoDriver(driver ? driver : "") && !named) {
    lastError_ = std::string("no display (only SDL's ") + (driver ? driver : "?") + " driver is available)";
    close();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The GL ES library is the system's; SDL must not load desktop GL instead.
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (def.hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             def.width, def.height, flags);
  if (!window_) {
    lastError_ = std::string("cannot open a window (") + SDL_GetError() + ")";
    close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    lastError_ = std::string("no OpenGL ES 3.0 context (") + SDL_GetError() + ")";
    close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  SDL_GL_SetSwapInterval(def.vsync ? 1 : 0);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  glVersion_ = version ? version : "";
  // An ES context reports "OpenGL ES 3.x"; anything else cannot run the shaders.
  if (glVersion_.rfind("OpenGL ES 3", 0) != 0) {
    lastError_ = "the context is not OpenGL ES 3 (" + glVersion_ + ")";
    close();
    return false;
  }
  return true;
}

void SdlWindow::close() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  sdlStarted_ = false;
}

void SdlWindow::drawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void SdlWindow::windowSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void SdlWindow::present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace pf
