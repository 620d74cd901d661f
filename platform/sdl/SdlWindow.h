#pragma once
// The window and its OpenGL ES 3.0 context. With SDL_VIDEODRIVER=offscreen SDL makes an EGL
// surface without any display server, which is how tests and screenshots run here.
#include <string>

struct SDL_Window;

namespace pf {

// SDL's drivers that draw to no screen. open() refuses them unless SDL_VIDEODRIVER names one.
bool isVirtualVideoDriver(const std::string& driver);

struct SdlWindowDef {
  std::string title = "Stampede";
  int width = 540;   // portrait by default: the camera framing reads the aspect ratio
  int height = 960;
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // screenshots and tests need no visible window
};

// False when no window can be shown: no display server named and no SDL video driver asked
// for (SDL_VIDEODRIVER, e.g. "offscreen" for pictures without a screen). Reads no library.
bool displayAvailable();

class SdlWindow {
public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL video, opens the window and makes an ES 3.0 context current. False, with one
  // log line saying why (no display, no ES 3.0), leaves nothing open. A display is one SDL
  // reaches with a real driver, or any driver named in SDL_VIDEODRIVER.
  bool open(const SdlWindowDef& def);
  bool isOpen() const { return window_ != nullptr; }
  void close();

  // Drawable size in pixels (differs from the window size on high-density screens).
  void drawableSize(int& width, int& height) const;
  // Window size in SDL's logical units, the space mouse events are reported in.
  void windowSize(int& width, int& height) const;
  void present();
  SDL_Window* handle() const { return window_; }
  // The GL_VERSION string of the context, for logs.
  const std::string& glVersion() const { return glVersion_; }
  const std::string& lastError() const { return lastError_; }

private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlStarted_ = false;
  std::string glVersion_;
  std::string lastError_;
};

}  // namespace pf
