// A long windowed run must not grow: the offscreen driver's swap never waits, so a renderer
// that leaves pacing to the swap piles up frames (and their stream buffers) without bound.
#include "app/DemoScene.h"
#include "app/ScopedEnv.h"
#include "platform/sdl/WindowRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Resident memory of this process in KiB, from the kernel's own accounting.
long residentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

TEST(RenderMemory, ALongOffscreenRunStaysFlat) {
  const apptest::ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  // Mesa's software rasteriser on two threads (a CI machine's count) queues frames behind the
  // CPU, as a slow GPU would; on one thread it would draw each frame before the next starts.
  const apptest::ScopedEnv rasterThreads("LP_NUM_THREADS", "2");
  pf::WindowRunner runner;
  pf::WindowRunnerDef def;
  def.window.width = 540;
  def.window.height = 960;
  def.window.hidden = true;
  def.window.vsync = false;
  def.fixedStepSec = 1.0f / 60.0f;
  if (!runner.open(def)) GTEST_SKIP() << "no offscreen OpenGL ES 3 context here: " << runner.lastError();
  // A full-size picture of a big crowd: the rasteriser lags behind the frames sent, which is
  // when unpaced frames pile up (without pacing, by more than a megabyte a frame here).
  app::buildDemoScene(runner.scene(), {.members = 600, .modules = 10, .seed = 1});
  auto runPresented = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(runner.step());
      runner.window().present();
    }
  };
  // The first frames warm the driver's caches and pools; after them the level must hold.
  runPresented(100);
  const long settled = residentKiB();
  ASSERT_GT(settled, 0);
  runPresented(300);
  const long after = residentKiB();
  EXPECT_LE(after, settled + 48 * 1024) << "KiB resident at frame 100: " << settled << ", at frame 400: " << after;
}

}  // namespace
