/*
 * Drives a scene in a window: open() sets up window, renderer and clock, then run() repeats
 * waiting, step() and presenting. Each step() polls input, settles the pause state, advances the
 * scene by real or fixed time and renders, leaving the swap to run(). showScene() instead draws
 * another scene without advancing it and swaps by itself. Two pauses exist side by side: paused_
 * stops scene_.frame() while drawing goes on, and the scene has its own, whose last seen state is
 * gamePaused_.
 */
#include "platform/sdl/WindowRunner.h"

#include "platform/native/NativePlugin.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <cmath>
#include <string>

namespace pf {

// The ratio 0.5625 is 540/960, the default window's shape, and stands in when the height is zero.
CameraView fallbackCamera(int width, int height) {
  const float aspect = height > 0 ? static_cast<float>(width) / height : 0.5625f;
  return CameraView::perspective({0.0f, 10.0f, -16.0f}, 25.0f, 0.0f, 60.0f, aspect);
}

// The renderer goes first, while the GL context that window_.close() destroys still exists. The
// global clock is reset only if open() replaced it, because it then points at a member of this
// object.
WindowRunner::~WindowRunner() {
  renderer_.reset();
  window_.close();
  if (ownsClock_) setClock(nullptr);
}

bool WindowRunner::open(const WindowRunnerDef& def) {
  if (!window_.open(def.window)) {
    lastError_ = window_.lastError();
    return false;
  }
  renderer_ = std::make_unique<GlRenderer>();
  if (!renderer_->init(def.renderer)) {
    lastError_ = "the renderer cannot start on " + window_.glVersion();
    renderer_.reset();
    window_.close();
    return false;
  }
  log::info("render: {} window {}x{}", window_.glVersion(), def.window.width, def.window.height);
  int w = 0, h = 0;
  window_.drawableSize(w, h);
  scene_.screen().resize(w, h);
  seedSharedRandom(def.seed);
  fixedStepSec_ = def.fixedStepSec;
  // A fixed step also replaces the global clock, so time read through it moves with the steps and
  // not with real time.
  if (fixedStepSec_ > 0.0f) {
    fixedClock_.set(def.clockStartMs);
    setClock(&fixedClock_);
    ownsClock_ = true;
  }
  showFrameTime_ = def.showFrameTime;
  input_.devicePointer = def.devicePointer;
  // Taken last, so setup time does not count towards the first step's delta.
  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

void WindowRunner::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  log::info("app: {}", paused ? "paused" : "resumed");
  if (onActiveChanged) onActiveChanged(!paused);
}

bool WindowRunner::step() {
  if (!window_.isOpen() || quit_) return false;
  const FrontEndEvents ev = input_.poll(scene_, window_);
  if (ev.quit) {
    quit_ = true;
    return false;
  }
  // On desktop the window's focus is what the native plug-in reports on a phone.
  if (ev.focusLost) postNativeMessage("gameIsResignActive", "");
  // Escape and a window left behind pause the game; the HUD's pause panel (or Escape) resumes.
  if (ev.togglePause) scene_.setPaused(!scene_.isPaused());
  // Comes after the Escape toggle, so losing focus leaves the game paused even if both arrive in
  // one poll. Regaining focus does not resume it.
  if (ev.focusLost) scene_.setPaused(true);
  // Comparing with the last seen state also catches a pause changed outside this method, and
  // reports each change once.
  if (scene_.isPaused() != gamePaused_) {
    gamePaused_ = scene_.isPaused();
    log::info("app: game {}", gamePaused_ ? "paused" : "resumed");
    if (onActiveChanged) onActiveChanged(!gamePaused_);
  }
  if (ev.focusGained) postNativeMessage("gameIsBecomeActive", "");
  if (ev.resized) {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    scene_.screen().resize(w, h);
  }
  if (ev.toggleOverlay) showFrameTime_ = !showFrameTime_;

  const uint64_t now = SDL_GetPerformanceCounter();
  const float realSec = static_cast<float>(now - lastCounter_) / static_cast<float>(SDL_GetPerformanceFrequency());
  // Updated while paused too, so the first step after resuming does not receive the whole pause as
  // its delta.
  lastCounter_ = now;
  const float dt = fixedStepSec_ > 0.0f ? fixedStepSec_ : realSec;
  // Moves a tenth of the way to the newest frame: from 16 ms, a 36 ms frame gives 18 ms. Real time
  // is used even with a fixed step, so the overlay shows true speed.
  smoothedFrameSec_ += (realSec - smoothedFrameSec_) * 0.1f;
  if (!paused_) {
    if (ownsClock_) fixedClock_.advance(static_cast<int64_t>(std::lround(dt * 1000.0f)));
    scene_.frame(dt);
  }
  render();
  return true;
}

void WindowRunner::render() {
  int w = 0, h = 0;
  window_.drawableSize(w, h);
  renderer_->overlayText.clear();
  if (showFrameTime_) {
    const float s = std::max(smoothedFrameSec_, 1e-6f);
    renderer_->overlayText = fmt::format("{:.1f} ms ({:.0f} FPS)", s * 1000.0f, 1.0f / s);
  }
  renderer_->beginFrame(w, h);
  renderer_->drawScene(scene_, camera_ ? camera_(scene_, w, h) : sceneCamera(w, h));
  renderer_->drawUI(scene_);
  renderer_->endFrame();
}

CameraView WindowRunner::sceneCamera(int width, int height) {
  Camera* cam = sceneCamera_.get();
  // Searching walks every object, so a scene without a camera is searched twice a second,
  // not every frame.
  const int64_t frame = scene_.time().frameCount;
  // After a search at frame 100 the next one can run at frame 130; with no usable camera in
  // between, the fallback view is drawn.
  if ((!cam || !cam->isActiveAndEnabled()) && frame - cameraSearchFrame_ >= 30) {
    cameraSearchFrame_ = frame;
    cam = scene_.findComponent<Camera>();
    sceneCamera_ = Ref<Camera>(cam);
  }
  if (!cam || !cam->isActiveAndEnabled()) return fallbackCamera(width, height);
  return cam->view(height > 0 ? static_cast<float>(width) / height : 0.5625f);
}

// Input still goes to scene_, not to the scene being shown, and of the polled events only quit is
// acted on.
bool WindowRunner::showScene(Scene& shown) {
  if (!window_.isOpen() || quit_) return false;
  if (input_.poll(scene_, window_).quit) {
    quit_ = true;
    return false;
  }
  int w = 0, h = 0;
  window_.drawableSize(w, h);
  Camera* cam = shownCamera_.get();
  if (!cam || !cam->isActiveAndEnabled()) {
    cam = shown.findComponent<Camera>();
    shownCamera_ = Ref<Camera>(cam);
  }
  renderer_->overlayText.clear();
  renderer_->beginFrame(w, h);
  renderer_->drawScene(shown, cam && cam->isActiveAndEnabled()
                                  ? cam->view(h > 0 ? static_cast<float>(w) / h : 0.5625f)
                                  : fallbackCamera(w, h));
  renderer_->drawUI(shown);
  renderer_->endFrame();
  window_.present();
  return true;
}

// With a fixed step the requested rate is replaced by 0 and logged as "none". The step length is
// set in open(), so call this afterwards.
void WindowRunner::setTargetFrameRate(int fps) {
  pacer_.setTargetFps(fixedStepSec_ > 0.0f ? 0 : fps);
  log::info("app: target frame rate {}", fps > 0 && fixedStepSec_ <= 0.0f ? std::to_string(fps) : "none");
}

// Returns the number of completed steps. A maxFrames of zero or less runs until step() returns
// false.
int64_t WindowRunner::run(int64_t maxFrames) {
  int64_t n = 0;
  const auto nowMs = [] {
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  while (maxFrames <= 0 || n < maxFrames) {
    // The cast drops the fraction: a wait of 5.7 ms sleeps for 5, and the loop below yields
    // repeatedly until the frame is due.
    if (const double wait = pacer_.waitMs(nowMs()); wait > 0.0) SDL_Delay(static_cast<uint32_t>(wait));
    while (!pacer_.due(nowMs())) SDL_Delay(0);
    if (!step()) break;
    ++n;
    // The last frame of a limited run is not swapped. With maxFrames 3, frames 1 and 2 are
    // presented and frame 3 stays in the back buffer, whose content a swap would leave undefined.
    if (maxFrames <= 0 || n < maxFrames) window_.present();
  }
  return n;
}

}  // namespace pf
