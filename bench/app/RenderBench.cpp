// Cost of drawing the crowd: draw calls and CPU time per rendered frame with 50, 200 and 1,000
// members on a 10-module track, rendered offscreen (Mesa's software rasteriser here, so the
// "frame" figure includes rasterising; the "list" figure is the gathering alone).
#include "app/DemoScene.h"
#include "platform/render/RenderList.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/WindowRunner.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<pf::WindowRunner> openRunner(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto runner = std::make_unique<pf::WindowRunner>();
  pf::WindowRunnerDef def;
  def.window.hidden = true;
  def.window.vsync = false;
  def.fixedStepSec = 1.0f / 60.0f;
  if (!runner->open(def)) {
    state.SkipWithError(("no offscreen GL ES 3 context: " + runner->lastError()).c_str());
    return nullptr;
  }
  return runner;
}

// One rendered 540x960 frame: gather, draw, and wait for the rasteriser (glFinish) so the time
// is the whole frame's, not just command submission.
void BM_RenderFrame(benchmark::State& state) {
  auto runner = openRunner(state);
  if (!runner) return;
  const int members = static_cast<int>(state.range(0));
  app::buildDemoScene(runner->scene(), {.members = members, .modules = 10, .seed = 1});
  pf::GlRenderer& r = runner->renderer();
  const pf::CameraView cam = pf::fallbackCamera(540, 960);
  for (auto _ : state) {
    r.beginFrame(540, 960);
    r.drawScene(runner->scene(), cam);
    r.drawUI(runner->scene());
    r.endFrame();
    glFinish();
  }
  state.counters["drawCalls"] = r.stats().drawCalls;
  state.counters["meshDrawCalls"] = r.stats().sceneDrawCalls;
  state.counters["instances"] = r.stats().instances;
  state.counters["shadows"] = r.stats().shadowBlobs;
}
BENCHMARK(BM_RenderFrame)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// Gathering the scene into instanced batches, the part that grows with the crowd.
void BM_RenderListBuild(benchmark::State& state) {
  pf::Scene scene;
  const int members = static_cast<int>(state.range(0));
  app::buildDemoScene(scene, {.members = members, .modules = 10, .seed = 1});
  pf::RenderList list;
  const pf::CameraView cam = pf::fallbackCamera(540, 960);
  for (auto _ : state) {
    list.build(scene, cam);
    benchmark::DoNotOptimize(list.instanceCount());
  }
  state.counters["batches"] = static_cast<double>(list.batches().size());
  state.counters["instances"] = static_cast<double>(list.instanceCount());
}
BENCHMARK(BM_RenderListBuild)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
