// Level build costs on the main loop: generating a track of 7 modules (the most a generated
// track draws, from level 80 on), and generating, laying and arming it in a scene with the
// templates already cached and a physics world taking in every collider it lays (a rebuild
// after a death or a lost battle). Target: far below one frame, under 2 ms.
#include "game/EnviromentController.h"
#include "game/GameScene.h"
#include "game/content/ContentComponents.h"
#include "game/level/LevelController.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLevel = 85;
constexpr int kModules = 7;  // GetNumitemMap's largest draw

struct LevelScene {
  pf::MemoryStore store;
  pf::ManualClock clock{1};
  pf::Scene scene;
  pf::PhysicsWorld physics;  // after the scene: detaches itself first
  LevelController* lc = nullptr;

  LevelScene() {
    pf::log::setConsoleLevel(spdlog::level::err);
    pf::setStore(&store);
    pf::setClock(&clock);
    registerContentComponents(pf::componentRegistry());
    setGameLayerMatrix(physics);
    physics.attach(scene);
    GameRes::Level(kLevel);
    lc = pf::instantiate(scene, "LevelController")->getComponent<LevelController>();
    scene.frame(1.0f / 60.0f);  // first build: loads and caches every template it uses
  }
  ~LevelScene() {
    pf::setStore(nullptr);
    pf::setClock(nullptr);
  }
  void clearEffects() {
    bool any = false;
    for (pf::GameObject* r : scene.roots())
      if (r->name == "CharacterDeathFX" && !r->isPendingDestroy()) {
        scene.destroy(*r);
        any = true;
      }
    if (any) scene.frame(0.0f);
  }
  void generate() {
    clock.advance(1);  // a new per-operation seed each time
    lc->track.GenListMapCurr(kLevel, kModules, lc->catalog.listEndHard4.front(), true);
  }
};

void BM_GenerateTrack(benchmark::State& state) {
  LevelScene s;
  for (auto _ : state) {
    s.generate();
    benchmark::DoNotOptimize(s.lc->track.listCurr.data());
  }
  state.counters["modules"] = static_cast<double>(s.lc->track.listCurr.size());
}
BENCHMARK(BM_GenerateTrack)->Unit(benchmark::kMicrosecond);

// The level's decisions without the scene: generate and save the track, generate and save the
// army.
void BM_DecideLevel(benchmark::State& state) {
  LevelScene s;
  for (auto _ : state) {
    s.generate();
    s.lc->SaveListCurr();
    PlayerPrefsUtil::memdataenemy("");
    s.lc->LoadArmyIfHasGen(kLevel);
  }
  state.counters["units"] = static_cast<double>(s.lc->army.ListEnemys.size());
}
BENCHMARK(BM_DecideLevel)->Unit(benchmark::kMicrosecond);

// Generate, save, lay the track with its pickups and end area, generate and save the army,
// then the frame that frees the previous track.
void BM_BuildLevel(benchmark::State& state) {
  LevelScene s;
  for (auto _ : state) {
    s.generate();
    s.lc->SaveListCurr();
    PlayerPrefsUtil::memdataenemy("");
    s.lc->LoadArmyIfHasGen(kLevel);
    s.lc->InstantiateMap();
    s.scene.frame(1.0f / 60.0f);
    // Neutrals that the new track's hazards overlap die on its first step, as in the game; their
    // effects would be long gone before the next rebuild, so they are not left to pile up here.
    state.PauseTiming();
    s.clearEffects();
    state.ResumeTiming();
  }
  state.counters["modules"] = static_cast<double>(s.lc->track.listCurr.size());
  state.counters["objects"] = static_cast<double>(s.scene.objectCount());
  state.counters["colliders"] = static_cast<double>(s.physics.stats().colliders);
}
BENCHMARK(BM_BuildLevel)->Unit(benchmark::kMicrosecond);

// The same rebuild with the scenery: the environment's pool is built once up front, then each
// build hides the previous track's pieces and lines the new track (surface variant 1, the one
// with pieces: two per 25 units).
void BM_BuildLevelWithScenery(benchmark::State& state) {
  LevelScene s;
  pf::instantiate(s.scene, "Environment/EnviromentController");
  LevelController::hooks.displayEnvironment = [](float mapLength) {
    PlayerPrefsUtil::RunningPathType(1);
    if (EnviromentController::Instance) EnviromentController::Instance->DisplayEnvironment(mapLength);
  };
  s.scene.frame(1.0f / 60.0f);
  for (auto _ : state) {
    s.generate();
    s.lc->SaveListCurr();
    PlayerPrefsUtil::memdataenemy("");
    s.lc->LoadArmyIfHasGen(kLevel);
    s.lc->InstantiateMap();
    s.scene.frame(1.0f / 60.0f);
    state.PauseTiming();
    s.clearEffects();
    state.ResumeTiming();
  }
  state.counters["modules"] = static_cast<double>(s.lc->track.listCurr.size());
  state.counters["pieces"] = EnviromentController::Instance ? static_cast<double>(EnviromentController::Instance->use.size()) : 0.0;
  state.counters["objects"] = static_cast<double>(s.scene.objectCount());
  LevelController::hooks.displayEnvironment = nullptr;
}
BENCHMARK(BM_BuildLevelWithScenery)->Unit(benchmark::kMicrosecond);

}  // namespace
