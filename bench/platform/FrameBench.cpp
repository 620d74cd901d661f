// One frame of the runner with 1,000 active objects, each with one ticking component.
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

namespace {

struct Spinner : pf::Component {
  uint32_t ticks() const override { return pf::TickUpdate; }
  void update() override { transform().localPosition.z += time().deltaTime; }
};

// Overrides neither ticks() nor update(), so EmptyFrame gives the baseline to subtract from
// TickingFrame, which differs only in the component added.
struct Idle : pf::Component {};

void EmptyFrame(benchmark::State& state) {
  pf::Scene scene;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) scene.createObject("o").addComponent<Idle>();
  // An untimed first frame keeps the start-up of the new components out of the measured ones.
  scene.frame(1.0f / 60.0f);
  for (auto _ : state) scene.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(EmptyFrame)->Arg(1000);

void TickingFrame(benchmark::State& state) {
  pf::Scene scene;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) scene.createObject("o").addComponent<Spinner>();
  scene.frame(1.0f / 60.0f);
  for (auto _ : state) scene.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(TickingFrame)->Arg(1000);

void CreateAndDestroy(benchmark::State& state) {
  pf::Scene scene;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) scene.destroy(scene.createObject("o"));
    // destroy() only marks the objects; this frame frees them, so its cost belongs in the timing,
    // and without it each pass would leave 100 more pending.
    scene.frame(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(CreateAndDestroy);

}  // namespace
