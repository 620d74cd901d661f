// One frame of the running crowd on the game scene: N members from the character template
// (capsule trigger, kinematic body, animator, handlers) running and weaving over a 10-module
// track of the game's jump, obstacle and speed modules. One iteration is one frame of 0.02 s
// (exactly one physics step).
//
//   CrowdFrame/N         the whole frame: movement, physics step with trigger delivery,
//                        animation, sequences, tweens, late phase
//   CrowdMovement/N      AlliesMovement's per-frame work alone (forward, sideways, yaw, "speed"),
//                        on a narrower crowd steered by the weaving finger
//   CrowdPhysicsStep/N   the physics world's step alone (poses in, trigger pairs, delivery)
//   CrowdAnimation/N     the animation system's pass over the members' animators
//   CrowdFrameHazards/N  the whole frame on a track of the moving hazards, traps and buttons
//                        (every obstacle cycling on its tweens)
//
// Members are kept invulnerable and the track's neutrals are removed so N stays N; the crowd
// wraps back to the start of the track when it passes its end.
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AllyStatus.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/Utilities.h"
#include "game/level/ItemMapModel.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resource/Resources.h"
#include "platform/tween/Tween.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include <malloc.h>

namespace {

constexpr float kFrameStep = 0.02f;
constexpr int kModules = 10;
using Track = std::array<const char*, kModules>;
constexpr Track kTrack = {"Modules/Obstacle_01", "Modules/Jump_01",     "Modules/Obstacle_02", "Modules/Speed_01",
                          "Modules/Obstacle_13", "Modules/Jump_02",     "Modules/Obstacle_03", "Modules/Speed_03",
                          "Modules/Obstacle_04", "Modules/Jump_03"};
constexpr Track kHazardTrack = {"Modules/Obstacle_15", "Modules/Obstacle_16", "Modules/Obstacle_17",
                                "Modules/Obstacle_18", "Modules/Obstacle_19", "Modules/Obstacle_22",
                                "Modules/Obstacle_23", "Modules/Obstacle_24", "Modules/Obstacle_25",
                                "Modules/Obstacle_27"};

class CrowdBenchScene {
public:
  // Members stand in rows of `columns`, 0.6 apart: 23 fill the path (13.2 units), 11 leave
  // the crowd room to steer.
  explicit CrowdBenchScene(int members, int columns = 23, const Track& track = kTrack)
      : columns_(columns), track_(track) {
    pf::log::setConsoleLevel(spdlog::level::err);
    pf::setStore(&store_);
    pf::setAudioBackend(&audio_);
    game_ = buildGameScene(scene_, {.buildLevel = false});
    scene_.frame(kFrameStep);  // the crowd resets to its main character
    layTrack();
    // Memory the members hold (their objects, components, physics and animation state; the
    // character template's first load is a few hundred kilobytes of it). Heap in use rather
    // than the resident set: the benchmark builds the scene several times in one process, and
    // a later build reuses the pages an earlier one freed.
    const size_t before = heapInUse();
    addMembers(members);
    for (int i = 0; i < 2; ++i) scene_.frame(kFrameStep);  // first poses, pairs and samples
    memberBytes_ = heapInUse() - before;
    game_->gameMaster->ClickToStartGame();
    scene_.input().press({270.0f, 480.0f});
    for (int i = 0; i < 5; ++i) frame();
  }
  ~CrowdBenchScene() {
    game_.reset();
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }

  // One frame with a weaving finger; between frames the crowd is kept whole and on the track.
  void frame() {
    weave();
    scene_.frame(kFrameStep);
  }
  void keepCrowd() {
    AlliesController& crowd = *game_->crowd;
    crowd.UpdateCrowdImmortalityStatus(true);
    pf::GameObject* front = crowd.TopChar();
    if (front && front->transform().position().z > trackLength_) {
      for (pf::GameObject* m : crowd.AlliesCrowd()) m->transform().localPosition.z -= trackLength_ - 10.0f;
    }
  }
  void weave() {
    ++frames_;
    const float x = 270.0f + 120.0f * std::sin(static_cast<float>(frames_) * kFrameStep * 2.0f);
    scene_.input().moveTo({x, 480.0f});
  }

  pf::Scene& scene() { return scene_; }
  GameSceneParts& game() { return *game_; }
  // Heap kilobytes added per member while the crowd was gathered.
  double heapKbPerMember() const {
    return members() > 1 ? static_cast<double>(memberBytes_) / 1024.0 / static_cast<double>(members() - 1) : 0.0;
  }
  // Blocks of freed objects and components held for reuse (ObjectPool.h) are free to the game
  // but in use to the heap: taken off as glibc counts them (with its 8-byte chunk header).
  static size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    const size_t held = pf::objectpool::heldBytes() + 8 * pf::objectpool::heldBlocks();
    return m.uordblks + m.hblkhd - held;
  }
  size_t members() const { return game_->crowd->memberCount(); }

private:
  void layTrack() {
    float z = 10.0f;
    for (const char* path : track_) {
      const pf::Template* t = pf::resources().loadTemplate(path);
      const ItemMapModel* record = t ? pf::instantiate(scene_, *t, {}).getComponent<ItemMapModel>() : nullptr;
      const float length = record ? record->length : 25.0f;
      scene_.destroy(record->gameObject());
      pf::InstantiateOptions o;
      o.position = glm::vec3(0.0f, 0.0f, z + length * 0.5f);
      pf::instantiate(scene_, *t, o);
      z += length;
    }
    trackLength_ = z;
    // The placeholders have put their neutrals down; take them off so N stays N.
    for (pf::GameObject* n : scene_.findObjectsWithTag(Utilities::NEUTRAL_CHAR_TAG)) scene_.destroy(*n);
    scene_.frame(kFrameStep);
  }
  void addMembers(int n) {
    AlliesController& crowd = *game_->crowd;
    const int ally = *pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER);
    const int columns = columns_;
    for (int i = 1; i < n; ++i) {
      pf::InstantiateOptions o;
      o.parent = &crowd.gameObject();
      const float left = -0.3f * static_cast<float>(columns - 1);
      o.position = glm::vec3(left + 0.6f * static_cast<float>(i % columns), 0.0f, -0.6f * static_cast<float>(i / columns));
      pf::GameObject& c = *pf::instantiate(scene_, "Characters/NeutralChar", o);
      c.child(0)->layer = ally;
      c.find("Gatherer")->setActive(false);
    }
    crowd.UpdateAllCrowdData();
    keepCrowd();
  }

  pf::MemoryStore store_;
  pf::NullAudioBackend audio_;
  pf::Scene scene_;
  std::unique_ptr<GameSceneParts> game_;
  int64_t frames_ = 0;
  int columns_;
  Track track_;
  float trackLength_ = 0.0f;
  size_t memberBytes_ = 0;
};

void CrowdFrame(benchmark::State& state) {
  CrowdBenchScene b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    b.frame();
    state.PauseTiming();
    b.keepCrowd();
    state.ResumeTiming();
  }
  state.counters["members"] = static_cast<double>(b.members());
  state.counters["triggerPairs"] = static_cast<double>(b.game().physics->stats().triggerPairs);
  state.counters["heapKbPerMember"] = b.heapKbPerMember();
}

void CrowdFrameHazards(benchmark::State& state) {
  CrowdBenchScene b(static_cast<int>(state.range(0)), 23, kHazardTrack);
  for (auto _ : state) {
    b.frame();
    state.PauseTiming();
    b.keepCrowd();
    state.ResumeTiming();
  }
  state.counters["members"] = static_cast<double>(b.members());
  state.counters["tweens"] = static_cast<double>(b.game().tweens->activeCount());
  state.counters["triggerPairs"] = static_cast<double>(b.game().physics->stats().triggerPairs);
}


// The movement runs once per frame, inside the timed part: the scene's own call is switched
// off, so the timed update is the frame's only one and sees the finger's new position (a second
// call in a frame would find the drag already consumed and time the straight run).
void CrowdMovement(benchmark::State& state) {
  // Six units wide: the weave (about 2.7 units either way) moves it rather than pressing it
  // against the edge of the path.
  CrowdBenchScene b(static_cast<int>(state.range(0)), 11);
  AlliesMovement& movement = *b.game().movement;
  movement.setEnabled(false);
  // Between two frames the lead can be gone (killed, its place not yet handed on): no move then.
  auto heroX = [&b] {
    const pf::GameObject* lead = b.game().crowd->MainChar();
    return lead ? lead->transform().position().x : 0.0f;
  };
  int64_t steered = 0;
  float before = heroX();
  for (auto _ : state) {
    state.PauseTiming();
    steered += heroX() != before ? 1 : 0;  // the previous timed update
    b.weave();
    b.scene().frame(kFrameStep);  // input and time as the frame leaves them, the rest of the frame's work
    b.keepCrowd();
    before = heroX();
    state.ResumeTiming();
    movement.update();
  }
  steered += heroX() != before ? 1 : 0;
  state.counters["members"] = static_cast<double>(b.members());
  // Share of the timed frames that moved the crowd sideways: the steering, not the straight run.
  state.counters["steered"] = static_cast<double>(steered) / static_cast<double>(state.iterations());
}

void CrowdPhysicsStep(benchmark::State& state) {
  CrowdBenchScene b(static_cast<int>(state.range(0)));
  pf::PhysicsWorld& world = *b.game().physics;
  for (auto _ : state) {
    state.PauseTiming();
    b.frame();  // the crowd moves on, so every step sees new poses
    b.keepCrowd();
    state.ResumeTiming();
    world.step(b.scene(), kFrameStep, kFrameStep);
  }
  state.counters["members"] = static_cast<double>(b.members());
  state.counters["triggerPairs"] = static_cast<double>(world.stats().triggerPairs);
}

void CrowdAnimation(benchmark::State& state) {
  CrowdBenchScene b(static_cast<int>(state.range(0)));
  pf::AnimationSystem& anim = *b.game().animation;
  for (auto _ : state) anim.step(b.scene(), kFrameStep, kFrameStep);
  state.counters["members"] = static_cast<double>(b.members());
}

// The part benchmarks run a whole (untimed) frame around each timed part, so they are held
// to a fixed number of iterations rather than a minimum time.
BENCHMARK(CrowdFrame)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrowdFrameHazards)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrowdMovement)->Arg(50)->Arg(200)->Arg(1000)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrowdPhysicsStep)->Arg(50)->Arg(200)->Arg(1000)->Iterations(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(CrowdAnimation)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
