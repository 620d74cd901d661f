// The HUD's per-frame costs on the main loop, on the menu as built: the layout walk and draw
// list the renderer asks for, and the event system's routing while a finger is held (every
// frame of a run). Target: a small fraction of a frame, under 0.1 ms each.
#include "game/GameScene.h"
#include "platform/core/Log.h"
#include "platform/render/UiLayout.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIEventSystem.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct HudScene {
  pf::MemoryStore store;
  pf::HeadlessRunner runner;
  std::unique_ptr<GameSceneParts> game;
  HudScene() {
    pf::log::setConsoleLevel(spdlog::level::err);
    pf::setStore(&store);
    game = buildGameScene(runner.scene(), {.buildLevel = false});
    runner.runFrames(2);
  }
  ~HudScene() {
    game.reset();
    pf::setStore(nullptr);
  }
};

void BM_HudDrawList(benchmark::State& state) {
  HudScene hud;
  pf::UiDrawList list;
  for (auto _ : state) {
    pf::buildUiDrawList(hud.runner.scene(), list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["elements"] = static_cast<double>(list.size());
}
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond);

void BM_HudPointerRouting(benchmark::State& state) {
  HudScene hud;
  pf::Scene& scene = hud.runner.scene();
  scene.input().press({270, 600});  // on the track, off every widget: the run's finger
  pf::UIEventSystem& events = *pf::UIEventSystem::of(scene);
  for (auto _ : state) {
    scene.input().moveTo({270, 600});
    events.step(scene, 1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(scene.input().pointer().overUI);
  }
}
BENCHMARK(BM_HudPointerRouting)->Unit(benchmark::kMicrosecond);

}  // namespace
