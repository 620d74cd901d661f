// Whole tracks of the new hazards, run headless on the real game scene: every self-running
// obstacle moves from the first seconds on, nothing is refused, buttons fire their traps, and
// the run goes on to its end without a stalled frame.
#include "crowd/AlliesController.h"
#include "crowd/ObstacleTraps.h"
#include "crowd/Obstacles.h"
#include "crowd/TriggerButton.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/level/LevelController.h"
#include "platform/audio/Audio.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"

#include <glm/gtc/matrix_access.hpp>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct HazardRun {
  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  std::optional<pf::HeadlessRunner> runner;
  std::unique_ptr<GameSceneParts> game;

  HazardRun(int level, const std::vector<std::string>& modules) {
    pf::setStore(&store);
    pf::setAudioBackend(&audio);
    GameRes::Level(level);
    runner.emplace(pf::HeadlessRunnerDef{.seed = 11, .clockStartMs = 1'800'000'000'000});
    game = buildGameScene(runner->scene());
    useTestTrack(*game, modules);
    runner->runFrames(1);
  }
  ~HazardRun() {
    game.reset();
    runner.reset();
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }
  pf::Scene& scene() { return runner->scene(); }

  template <typename T>
  std::vector<T*> all() {
    std::vector<T*> out;
    for (pf::GameObject* r : scene().roots()) r->getComponentsInChildren<T>(out, true);
    return out;
  }
  // The poses of an obstacle and everything under it (pendulum parts, spinning blades).
  static std::vector<glm::mat4> poses(const pf::GameObject& o) {
    std::vector<glm::mat4> out{o.transform().localToWorld()};
    for (pf::Transform* ch : o.transform().children()) {
      auto sub = poses(ch->gameObject());
      out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
  }
  // Runs `seconds` holding the finger in the middle; true for each obstacle that changed pose.
  std::map<const pf::Component*, bool> watch(const std::vector<pf::Component*>& obstacles, float seconds) {
    std::map<const pf::Component*, std::vector<glm::mat4>> first;
    std::map<const pf::Component*, bool> moved;
    for (auto* o : obstacles) first[o] = poses(o->gameObject());
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int f = 0; f < frames; ++f) {
      runner->runFrames(1);
      if (f % 10) continue;
      for (auto* o : obstacles)
        if (!moved[o] && poses(o->gameObject()) != first[o]) moved[o] = true;
    }
    return moved;
  }
  void startHolding() {
    game->gameMaster->ClickToStartGame();
    const glm::vec2 centre(270, 700);
    runner->pressAt(runner->frame() + 1, centre);
  }
};

std::vector<pf::Component*> selfRunning(HazardRun& run) {
  std::vector<pf::Component*> out;
  for (CyclingObstacle* o : run.all<CyclingObstacle>()) out.push_back(o);
  for (Obstacle12_StabbingSpikes_Stab* s : run.all<Obstacle12_StabbingSpikes_Stab>())
    if (s->stabbing) out.push_back(s);
  return out;
}

const std::vector<std::string> kNewModules = {
    "Modules/Obstacle_19", "Modules/Obstacle_14", "Modules/Jump_07",     "Modules/Obstacle_15", "Modules/Obstacle_16",
    "Modules/Obstacle_17", "Modules/Obstacle_23", "Modules/Speed_04",    "Modules/Obstacle_18", "Modules/Obstacle_20",
    "Modules/Obstacle_21", "Modules/Obstacle_22", "Modules/Jump_08",     "Modules/Obstacle_24", "Modules/Obstacle_25",
    "Modules/Obstacle_26", "Modules/Obstacle_27", "Modules/Obstacle_28",
};

TEST(HazardTrack, EveryObstacleOfTheNewModulesMovesAndTheRunGoesOn) {
  HazardRun run(30, kNewModules);
  const std::vector<pf::Component*> obstacles = selfRunning(run);
  ASSERT_GT(obstacles.size(), 30u);
  for (CyclingObstacle* o : run.all<CyclingObstacle>()) EXPECT_FALSE(o->refused()) << o->gameObject().name;
  run.startHolding();
  auto moved = run.watch(obstacles, 3.0f);
  for (auto* o : obstacles) EXPECT_TRUE(moved[o]) << o->gameObject().name << " stood still";

  // On to the end of the track or of the crowd; the first button lies in the crowd's path.
  for (int s = 0; s < 90 && run.game->gameMaster->gameStates == GAME_STATES::INGAME; ++s) run.runner->runFrames(60);
  int fired = 0;
  for (TriggerButton* b : run.all<TriggerButton>()) fired += b->buttonEnabled ? 0 : 1;
  EXPECT_GE(fired, 1);
  EXPECT_GT(run.game->gameMaster->currentRunDistance, 25.0f);
}

TEST(HazardTrack, AGeneratedLevelRunsWithItsHazardsMoving) {
  HazardRun run(30, {});
  ASSERT_NE(run.game->level, nullptr);
  const std::vector<pf::Component*> obstacles = selfRunning(run);
  ASSERT_FALSE(obstacles.empty()) << "a level-30 track of the new catalogue has moving obstacles";
  run.startHolding();
  auto moved = run.watch(obstacles, 3.0f);
  for (auto* o : obstacles) EXPECT_TRUE(moved[o]) << o->gameObject().name << " stood still";
  for (int s = 0; s < 90 && run.game->gameMaster->gameStates == GAME_STATES::INGAME; ++s) run.runner->runFrames(60);
  // The run ends on the road, or the crowd goes the whole way to the arena.
  const GameMaster& gm = *run.game->gameMaster;
  EXPECT_TRUE(gm.gameStates != GAME_STATES::INGAME || gm.currentRunDistance >= run.game->level->mapLength - 25.0f)
      << gm.currentRunDistance << " of " << run.game->level->mapLength;
}

}  // namespace
