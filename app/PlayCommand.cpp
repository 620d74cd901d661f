// `stampede`: runs the game in a window, or headless when there is no display (or when asked).
#include "app/Commands.h"
#include "app/DemoScene.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/resource/Resources.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/DataDir.h"

#include <cstdio>
#include <memory>
#include <string>

namespace app {

namespace {

struct PlayOptions {
  std::string dataDir;
  std::string assets;
  int width = 540;
  int height = 960;
  uint32_t seed = 1;
  float fixedStep = 0.0f;
  bool headless = false;
  std::string screenshot;
  int frames = 0;
  bool fps = false;
};

// The seam where the game scene will be assembled; until then the demo scene stands in.
void buildPlayScene(pf::Scene& scene, const PlayOptions& opt) {
  buildDemoScene(scene, {.seed = opt.seed});
}

int runHeadless(const PlayOptions& opt) {
  const int frames = opt.frames > 0 ? opt.frames : 600;
  pf::HeadlessRunner runner({.stepSec = opt.fixedStep > 0.0f ? opt.fixedStep : 1.0f / 60.0f,
                             .screenWidth = opt.width,
                             .screenHeight = opt.height,
                             .seed = opt.seed});
  buildPlayScene(runner.scene(), opt);
  runner.runFrames(frames);
  std::printf("ran %d frames headless, %zu objects, scene hash %016llx\n", frames,
              runner.scene().objectCount(), static_cast<unsigned long long>(runner.scene().stateHash()));
  return 0;
}

int runWindow(const PlayOptions& opt) {
  const bool shot = !opt.screenshot.empty();
  // Pictures of the UI come from the assets; they outlive the renderer that uploads them.
  pf::Resources resources(opt.assets.empty() ? pf::defaultAssetsRoot() : std::filesystem::path(opt.assets));
  pf::WindowRunnerDef def;
  def.renderer.loadSprite = [&resources](const std::string& path, pf::PixelBuffer& out) {
    const pf::Image* img = resources.loadImage(path);
    if (!img) return false;
    out.width = img->width;
    out.height = img->height;
    out.rgba = img->rgba;
    return true;
  };
  def.window.width = opt.width;
  def.window.height = opt.height;
  def.window.hidden = shot;
  def.window.vsync = !shot;
  // Screenshots are taken at a fixed step so the same options give the same picture.
  def.fixedStepSec = opt.fixedStep > 0.0f ? opt.fixedStep : (shot ? 1.0f / 60.0f : 0.0f);
  def.seed = opt.seed;
  def.showFrameTime = opt.fps;
  auto runner = std::make_unique<pf::WindowRunner>();
  if (!runner->open(def)) {
    if (shot) {
      std::fprintf(stderr, "stampede: %s; cannot take a screenshot\n", runner->lastError().c_str());
      return 1;
    }
    std::printf("stampede: %s; running headless\n", runner->lastError().c_str());
    runner.reset();
    return runHeadless(opt);
  }
  buildPlayScene(runner->scene(), opt);
  if (!shot) {
    runner->run(opt.frames);
    return 0;
  }
  const int frames = opt.frames > 0 ? opt.frames : 30;
  runner->run(frames);
  pf::PixelBuffer image;
  if (!runner->readFrame(image) || !pf::writePng(image, opt.screenshot)) {
    std::fprintf(stderr, "stampede: screenshot %s failed\n", opt.screenshot.c_str());
    return 1;
  }
  const pf::RenderStats& st = runner->renderer().stats();
  std::printf("wrote %s (%dx%d) after %d frames: %d draw calls, %d instances\n", opt.screenshot.c_str(),
              image.width, image.height, frames, st.drawCalls, st.instances);
  return 0;
}

}  // namespace

CommandRun addPlayCommand(CLI::App& root) {
  auto opt = std::make_shared<PlayOptions>();
  root.add_option("--data-dir", opt->dataDir, "folder of the saved progress (default: XDG data folder)");
  root.add_option("--assets", opt->assets, "assets folder (default: $STAMPEDE_ASSETS or the source tree's assets/)");
  root.add_option("--width", opt->width, "window width in pixels")->capture_default_str()->check(CLI::Range(64, 8192));
  root.add_option("--height", opt->height, "window height in pixels")->capture_default_str()->check(CLI::Range(64, 8192));
  root.add_option("--seed", opt->seed, "seed of the shared random source")->capture_default_str();
  root.add_option("--fixed-step", opt->fixedStep, "seconds per frame instead of real time (0: real time)")
      ->check(CLI::Range(0.0f, 1.0f));
  root.add_flag("--headless", opt->headless, "run without a window");
  root.add_option("--screenshot", opt->screenshot, "render, write this PNG file and exit");
  root.add_option("--frames", opt->frames,
                  "frames to run (0: until the window closes; 600 headless, 30 for a screenshot)")
      ->check(CLI::NonNegativeNumber);
  root.add_flag("--fps", opt->fps, "show the frame-time overlay (F1 toggles it)");
  return [opt] {
    const pf::DataDirResult dir = pf::dataDir(opt->dataDir);
    if (!dir.ok()) pf::log::warn("data folder {}: {}", dir.path.string(), dir.error);
    if (opt->headless) {
      if (!opt->screenshot.empty()) {
        std::fprintf(stderr, "stampede: --screenshot needs a renderer; drop --headless\n");
        return 2;
      }
      return runHeadless(*opt);
    }
    return runWindow(*opt);
  };
}

}  // namespace app
