#pragma once
// Runs a scene in a window: SDL events -> scene frame -> render -> present. Real time by
// default; with a fixed step every frame advances exactly that much (screenshots, tests) and
// the wall clock advances with the frames as in the headless runner, so runs repeat.
#include "platform/camera/Camera.h"
#include "platform/core/Clock.h"
#include "platform/render/CameraView.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pf {

// Where the scene is seen from, given the drawable size in pixels.
using CameraProvider = std::function<CameraView(const Scene& scene, int width, int height)>;

struct WindowRunnerDef {
  SdlWindowDef window;
  GlRendererDef renderer;
  float fixedStepSec = 0.0f;  // > 0: every frame advances this much instead of real time
  uint32_t seed = 1;
  bool showFrameTime = false;  // the F1 overlay, on from the start
  int64_t clockStartMs = 1'700'000'000'000;  // wall clock start in fixed-step mode
  bool devicePointer = true;  // false: the mouse and touches are ignored (a replay drives the pointer)
};

class WindowRunner {
public:
  WindowRunner() = default;
  ~WindowRunner();
  WindowRunner(const WindowRunner&) = delete;
  WindowRunner& operator=(const WindowRunner&) = delete;

  // Opens the window and the renderer and sizes the scene's screen to the drawable. False
  // (and lastError()) when there is no display or no ES 3.0 context.
  bool open(const WindowRunnerDef& def);
  const std::string& lastError() const { return lastError_; }

  Scene& scene() { return scene_; }
  GlRenderer& renderer() { return *renderer_; }
  SdlWindow& window() { return window_; }

  // By default the scene is drawn from its pf::Camera (the rig's rendering camera), or from
  // fallbackCamera when it has none. A provider replaces that (tools, tests).
  void setCameraProvider(CameraProvider provider) { camera_ = std::move(provider); }
  // Called with false when play stops (the player's pause: Escape, the window losing focus; or
  // setPaused) and true when it resumes. Under the player's pause the scene runs on with game
  // time standing still (Scene::setPaused), so its pause panel can take the resuming tap.
  std::function<void(bool active)> onActiveChanged;

  // One frame: events, scene frame, render. Returns false once the window was asked to close.
  bool step();
  // Steps and presents until closed, or maxFrames frames when > 0. Returns the frames run. The
  // last frame of a bounded run is left unpresented so readFrame can still read it.
  int64_t run(int64_t maxFrames = 0);
  // Draws another scene (one a headless runner steps) and presents it: a window that only
  // watches. Its events go to this runner's own scene, never to the one shown. False once the
  // window was asked to close.
  bool showScene(Scene& shown);
  // Reads the frame just drawn (rows from the top).
  bool readFrame(PixelBuffer& out) { return renderer_ && renderer_->readPixels(out); }

  // The app's target frame rate (the store's "cf_PFS_And_High"): run() waits between frames so
  // as not to go faster; 0 lifts the cap. A fixed-step run (pictures, tests) is not held back.
  void setTargetFrameRate(int fps);
  FramePacer& pacer() { return pacer_; }

  // Frozen: no scene frame runs at all, the window still redraws (a hidden browser tab).
  bool isPaused() const { return paused_; }
  void setPaused(bool paused);
  float smoothedFrameSec() const { return smoothedFrameSec_; }

private:
  void render();
  CameraView sceneCamera(int width, int height);

  Scene scene_;
  SdlWindow window_;
  std::unique_ptr<GlRenderer> renderer_;  // destroyed before the window's context
  SdlInput input_;
  CameraProvider camera_;
  Ref<Camera> sceneCamera_;
  Ref<Camera> shownCamera_;  // showScene's
  int64_t cameraSearchFrame_ = -1000;  // last frame the scene was searched for a camera
  ManualClock fixedClock_;
  bool ownsClock_ = false;
  float fixedStepSec_ = 0.0f;
  uint64_t lastCounter_ = 0;
  bool paused_ = false;       // frozen: no frame runs at all (a hidden browser tab)
  bool gamePaused_ = false;   // the scene's pause as last seen
  FramePacer pacer_;
  bool showFrameTime_ = false;
  bool quit_ = false;
  float smoothedFrameSec_ = 1.0f / 60.0f;
  std::string lastError_;
};

// The camera used until a scene has its own: 10 up, 16 behind the origin, pitched 25 degrees
// down, 60 degrees vertical field of view.
CameraView fallbackCamera(int width, int height);

}  // namespace pf
