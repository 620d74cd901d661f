// Cost of drawing the crowd: draw calls and CPU time per rendered frame of the game scene
// (buildGameScene: level 10's generated track laid, the HUD) with 50, 200 and 1,000 of the
// game's characters in the crowd, seen through the game's camera, rendered offscreen (Mesa's
// software rasteriser here, so the "frame" figure includes rasterising; the "list" figure is
// the gathering alone).
#include "crowd/AlliesController.h"
#include "game/GameScene.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/render/RenderList.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kLevel = 10;  // generated: start pieces, four modules and their spacers

// The game scene on a scene the caller owns, its level laid and `members` characters in the
// crowd (the main character and members - 1 gathered ones).
struct GameOnScene {
  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  std::unique_ptr<GameSceneParts> parts;
  GameOnScene() {
    pf::log::setConsoleLevel(spdlog::level::err);
    pf::setStore(&store);
    pf::setAudioBackend(&audio);
    GameRes::Level(kLevel);
  }
  void build(pf::Scene& scene, int members, const std::function<void()>& frame) {
    parts = buildGameScene(scene);
    frame();  // the level is laid, the crowd reset to its main character
    gatherIntoCrowd(*parts, members - 1);
    frame();
  }
  ~GameOnScene() {
    parts.reset();
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }
  pf::CameraView camera() const { return parts->camera->view(540.0f / 960.0f); }
};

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
  GameOnScene game;
  game.build(runner->scene(), members, [&] { runner->run(1); });
  pf::GlRenderer& r = runner->renderer();
  const pf::CameraView cam = game.camera();
  for (auto _ : state) {
    r.beginFrame(540, 960);
    r.drawScene(runner->scene(), cam);
    r.drawUI(runner->scene());
    r.endFrame();
    glFinish();
  }
  // RENDER_BENCH_PNG=DIR keeps the last frame as DIR/frame-N.png, to see what was measured.
  if (const char* dir = std::getenv("RENDER_BENCH_PNG")) {
    pf::PixelBuffer pixels;
    if (r.readPixels(pixels)) pf::writePng(pixels, std::string(dir) + "/frame-" + std::to_string(members) + ".png");
  }
  state.counters["drawCalls"] = r.stats().drawCalls;
  state.counters["meshDrawCalls"] = r.stats().sceneDrawCalls;
  state.counters["instances"] = r.stats().instances;
  state.counters["triangles"] = static_cast<double>(r.stats().triangles);
  state.counters["shadows"] = r.stats().shadowBlobs;
  state.counters["members"] = static_cast<double>(game.parts->crowd->memberCount());
}
BENCHMARK(BM_RenderFrame)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// Gathering the scene into instanced batches, the part that grows with the crowd.
void BM_RenderListBuild(benchmark::State& state) {
  pf::HeadlessRunner runner;
  const int members = static_cast<int>(state.range(0));
  GameOnScene game;
  game.build(runner.scene(), members, [&] { runner.runFrames(1); });
  pf::Scene& scene = runner.scene();
  pf::RenderList list;
  const pf::CameraView cam = game.camera();
  for (auto _ : state) {
    list.build(scene, cam);
    benchmark::DoNotOptimize(list.instanceCount());
  }
  state.counters["batches"] = static_cast<double>(list.batches().size());
  // Instances drawn at each level of detail (0 full).
  double atLod[pf::kMeshLodCount] = {};
  for (const pf::RenderBatch* b : list.batches()) atLod[b->lod] += static_cast<double>(b->instances.size());
  for (int l = 0; l < pf::kMeshLodCount; ++l) state.counters["lod" + std::to_string(l)] = atLod[l];
  state.counters["instances"] = static_cast<double>(list.instanceCount());
  // How far from the camera the round parts keep their level (0: all of them do).
  const float range = list.fullDetailRange();
  state.counters["fullDetailRange"] = std::isinf(range) ? 0.0 : range;
  state.counters["members"] = static_cast<double>(game.parts->crowd->memberCount());
}
BENCHMARK(BM_RenderListBuild)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
