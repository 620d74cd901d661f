// Frames of the end battle on the game scene with a crowd of N members from the character
// template, the real arena and its 200 score planes. One iteration is one frame of 0.02 s.
//
//   BattleMerge/N   a frame while the crowd fuses into the fighter: every member walking to the
//                   transformation point, flipping and jumping into the fighter (the first
//                   2.5 s of the deployment, all of it measured)
//   BattleFight/N   a frame of the fight that follows, the attack button tapped every 0.4 s,
//                   the boss swinging every 0.7 s; neither side can fall, so it never ends
#include "crowd/AlliesController.h"
#include "crowd/BattlePanel.h"
#include "crowd/BaseEnemyObj.h"
#include "crowd/BossController.h"
#include "crowd/EndGameBattle.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/Utilities.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"
#include "platform/ui/UIButton.h"
#include "progression/GameRes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr float kStep = 0.02f;
constexpr int kMergeFrames = 125;  // 2.5 s: the last member has jumped in by then

class BattleBenchScene {
public:
  explicit BattleBenchScene(int members) {
    pf::log::setConsoleLevel(spdlog::level::err);
    pf::setStore(&store_);
    pf::setAudioBackend(&audio_);
    GameRes::Level(4);
    game_ = buildGameScene(scene_, {.buildLevel = false});
    scene_.frame(kStep);  // the crowd resets to its main character
    addMembers(members);
    pf::InstantiateOptions o;
    o.position = glm::vec3(0.0f, 0.0f, 4.0f);
    battle_ = pf::instantiate(scene_, "BattleEndGame", o)->getComponent<EndGameBattle>();
    scene_.frame(kStep);
    game_->gameMaster->gameStates = GAME_STATES::INGAME;
    battle_->PreBattle(nullptr);  // as the entry line does when the first member crosses it
  }
  ~BattleBenchScene() {
    game_.reset();
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }

  void frame() { scene_.frame(kStep); }
  // Until the fight has begun, with both sides made unbeatable.
  void toFight() {
    while (battle_->battleState != BattleState::Battle) frame();
    battle_->enemy->currentHP = 1e9f;
    battle_->player->blood = 1e9f;
  }
  void tap() {
    if (++frames_ % 20 == 0)
      if (BattlePanel* p = BattlePanel::Instance) p->attackBtn->click();
  }
  size_t members() const { return game_->crowd->memberCount(); }

private:
  void addMembers(int n) {
    AlliesController& crowd = *game_->crowd;
    const int ally = *pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER);
    const int columns = 23;
    for (int i = 1; i < n; ++i) {
      pf::InstantiateOptions o;
      o.parent = &crowd.gameObject();
      o.position = glm::vec3(-6.6f + 0.6f * static_cast<float>(i % columns), 0.0f, -0.6f * static_cast<float>(i / columns));
      pf::GameObject& c = *pf::instantiate(scene_, "Characters/NeutralChar", o);
      c.child(0)->layer = ally;
      c.find("Gatherer")->setActive(false);
    }
    crowd.UpdateAllCrowdData();
  }

  pf::MemoryStore store_;
  pf::NullAudioBackend audio_;
  pf::Scene scene_;
  std::unique_ptr<GameSceneParts> game_;
  EndGameBattle* battle_ = nullptr;
  int64_t frames_ = 0;
};

void BattleMerge(benchmark::State& state) {
  std::unique_ptr<BattleBenchScene> b;
  int frame = kMergeFrames;
  for (auto _ : state) {
    if (frame == kMergeFrames) {  // a fresh crowd for every merge
      state.PauseTiming();
      b.reset();
      b = std::make_unique<BattleBenchScene>(static_cast<int>(state.range(0)));
      frame = 0;
      state.ResumeTiming();
    }
    b->frame();
    ++frame;
  }
  state.counters["members"] = static_cast<double>(b ? b->members() : 0);
}

void BattleFight(benchmark::State& state) {
  BattleBenchScene b(static_cast<int>(state.range(0)));
  b.toFight();
  for (auto _ : state) {
    b.tap();
    b.frame();
  }
  state.counters["members"] = static_cast<double>(b.members());
}

BENCHMARK(BattleMerge)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(kMergeFrames * 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BattleFight)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
