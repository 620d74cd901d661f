// Whole runs of the headless game on real generated tracks: the game scene as the front ends
// build it, a scripted finger (hold, drag left and right, release), and the crowd's promises
// checked on every frame.
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AllyStatus.h"
#include "crowd/AudioManager.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/Utilities.h"
#include "game/level/LevelController.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr int kLevel = 10;  // a generated level
constexpr glm::vec2 kCentre{270.0f, 480.0f};
constexpr int64_t kFirstClockMs = 1'700'000'000'000;

struct HeadlessGame {
  std::unique_ptr<pf::MemoryStore> store;
  pf::NullAudioBackend audio;
  std::optional<pf::HeadlessRunner> runner;
  std::unique_ptr<GameSceneParts> game;

  HeadlessGame() { pf::setAudioBackend(&audio); }
  ~HeadlessGame() {
    close();
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }
  // Opens the game scene with the wall clock at clockMs (the track generator's seed) and lays
  // the level on the first frame.
  void open(int64_t clockMs) {
    close();
    store = std::make_unique<pf::MemoryStore>();  // each attempt starts from a fresh install
    pf::setStore(store.get());
    GameRes::Level(kLevel);
    runner.emplace(pf::HeadlessRunnerDef{.seed = 7, .clockStartMs = clockMs});
    game = buildGameScene(runner->scene());
    if (classicCatalogue && game->level) {
      // The first six jump, thirteen obstacle and three speed modules, the catalogue this
      // scripted run was steered for: standing blocks, no moving hazards.
      LevelController& lc = *game->level;
      lc.mapItemJump.resize(std::min<size_t>(lc.mapItemJump.size(), 6));
      lc.mapItemModule.resize(std::min<size_t>(lc.mapItemModule.size(), 13));
      lc.mapItemSpeed.resize(std::min<size_t>(lc.mapItemSpeed.size(), 3));
      lc.buildCatalog();
    }
    runner->runFrames(1);
  }
  bool classicCatalogue = false;
  void close() {
    game.reset();
    runner.reset();
  }
  bool laid(const std::string& module) const {
    for (const PlacedModule& m : game->level->placedModules)
      if (m.pathRes == module) return true;
    return false;
  }
  // The first clock from which the generator lays a track the test can use.
  template <typename Pred>
  void openTrackWhere(Pred wanted) {
    for (int k = 0; k < 300; ++k) {
      open(kFirstClockMs + k * 1000);
      if (wanted(game->level->placedModules)) return;
    }
    FAIL() << "no generated track of level " << kLevel << " is of the kind asked for";
  }
  void openTrackWith(std::initializer_list<const char*> modules) {
    openTrackWhere([&](const std::vector<PlacedModule>&) {
      return std::all_of(modules.begin(), modules.end(), [&](const char* m) { return laid(m); });
    });
  }
  pf::Scene& scene() { return runner->scene(); }
  AlliesController& crowd() { return *game->crowd; }
  GameMaster& gm() { return *game->gameMaster; }
};

// Where each neutral character stood before the run.
std::map<uint32_t, glm::vec3> neutralsOnTrack(pf::Scene& scene) {
  std::map<uint32_t, glm::vec3> out;
  for (pf::GameObject* n : scene.findObjectsWithTag(Utilities::NEUTRAL_CHAR_TAG))
    if (n->activeInHierarchy()) out[n->ref().index] = n->transform().position();
  return out;
}

TEST(CrowdRun, ScriptedRunGathersStaysOnThePathAndSmashesWhileBoosting) {
  HeadlessGame g;
  g.classicCatalogue = true;
  // Obstacles first (deaths are possible), the speed module with the walls after them.
  g.openTrackWhere([](const std::vector<PlacedModule>& track) {
    int obstacles = 0;
    for (const PlacedModule& m : track) {
      if (m.pathRes.rfind("Modules/Obstacle_", 0) == 0) ++obstacles;
      if (m.pathRes == "Modules/Speed_03") return obstacles >= 2;
    }
    return false;
  });
  ASSERT_NE(g.game->level, nullptr);
  const std::map<uint32_t, glm::vec3> stood = neutralsOnTrack(g.scene());
  ASSERT_GT(stood.size(), 10u);
  const size_t walls = g.scene().findObjectsWithTag(Utilities::DESTROYABLE_OBSTACLE_TAG).size();
  ASSERT_GE(walls, 2u);

  // One right-hand deadly block of the last obstacle module before the boost: the script
  // swerves there so the crowd's right edge runs into it.
  float moduleZ = 0.0f;
  for (const PlacedModule& m : g.game->level->placedModules) {
    if (m.pathRes == "Modules/Speed_03") break;
    if (m.pathRes.rfind("Modules/Obstacle_", 0) == 0) moduleZ = m.z;
  }
  std::optional<pf::Aabb> block;
  for (pf::GameObject* o : g.scene().findObjectsWithTag(Utilities::OBSTACLE_STANDARD_COLLIDER_TAG)) {
    auto* c = o->getComponent<pf::Collider>();
    if (!c || o->layer != 0) continue;  // enemies sit on their own layer
    const pf::Aabb b = c->bounds();
    if (b.min.x > 0.5f && std::fabs(b.min.z - moduleZ) < 12.5f && (!block || b.min.z < block->min.z)) block = b;
  }
  ASSERT_TRUE(block.has_value()) << "no right-hand block in the obstacle module at z " << moduleZ;

  g.gm().ClickToStartGame();
  ASSERT_EQ(g.gm().gameStates, GAME_STATES::INGAME);
  pf::HeadlessRunner& r = *g.runner;
  const int64_t start = r.frame() + 1;
  const int64_t end = start + 60 * 14;
  r.pressAt(start, kCentre);
  r.releaseAt(end + 1, kCentre);
  // The finger: a weave across the middle of the path (one sweep every 3 s), and one swerve.
  float swerveFrom = 0.0f, swervePx = 0.0f;
  enum { Before, Swerving, After } swerve = Before;
  auto finger = [&](int64_t f) {
    if (swerve == Swerving) return glm::vec2(swerveFrom + swervePx, kCentre.y);
    const float seconds = static_cast<float>(f - start) / 60.0f;
    return kCentre + glm::vec2(90.0f * std::sin(seconds * 2.1f), 0.0f);
  };

  std::set<uint32_t> joined;
  std::map<uint32_t, glm::vec3> last;  // members' positions after the previous frame
  bool boosted = false;
  int deaths = 0;
  size_t deadSeen = 0;
  for (int64_t f = start; f <= end + 150 && g.gm().gameStates == GAME_STATES::INGAME; ++f) {
    if (f > start && f <= end) r.moveAt(f, finger(f));
    const bool boostingBefore = g.game->movement->Boosting();
    r.runFrames(1);
    if (!g.crowd().AlliesCrowd().empty()) {
      const float front = g.crowd().TopChar()->transform().position().z;
      if (swerve == Before && front >= block->min.z - 8.0f) {
        // Put the right-most member just inside the block's inner edge.
        swerveFrom = finger(f).x;
        swerve = Swerving;
        swervePx = (block->min.x + 0.35f - g.crowd().RightChar()->transform().position().x) *
                   g.game->movement->kConvertPxtoWorldUnit;
      } else if (swerve == Swerving) {
        float rear = front;
        for (pf::GameObject* m : g.crowd().AlliesCrowd()) rear = std::min(rear, m->transform().position().z);
        if (rear > block->max.z + 1.0f) swerve = After;
      }
    }
    boosted |= g.game->movement->Boosting();

    // Every death: a member that was neither jumping nor in a boost.
    pf::GameObject& dead = *g.game->deadChars;
    for (; deadSeen < dead.childCount(); ++deadSeen) {
      const AllyStatus* st = dead.child(deadSeen)->getComponent<AllyStatus>();
      ASSERT_NE(st, nullptr);
      EXPECT_TRUE(st->isDeath());
      EXPECT_FALSE(st->jumping) << "frame " << f;
      EXPECT_FALSE(boostingBefore) << "frame " << f;
      ++deaths;
    }

    const auto& members = g.crowd().AlliesCrowd();
    std::optional<glm::vec2> step;  // the crowd's move this frame, on the ground plane
    std::map<uint32_t, glm::vec3> now;
    for (pf::GameObject* m : members) {
      const glm::vec3 p = m->transform().position();
      ASSERT_GE(p.x, -7.0f - 1e-4f) << m->name << " frame " << f;
      ASSERT_LE(p.x, 7.0f + 1e-4f) << m->name << " frame " << f;
      const uint32_t id = m->ref().index;
      now[id] = p;
      if (auto it = stood.find(id); it != stood.end() && joined.insert(id).second) {
        // Joined where it stood: only this frame's crowd step separates the two.
        EXPECT_LT(std::fabs(p.z - it->second.z), 0.7f) << m->name;
        EXPECT_LT(std::fabs(p.x - it->second.x), 0.5f) << m->name;
      } else if (auto prev = last.find(id); prev != last.end()) {
        // Moves with the crowd: every member takes the same step.
        const glm::vec2 d{p.x - prev->second.x, p.z - prev->second.z};
        if (!step) step = d;
        EXPECT_NEAR(d.x, step->x, 1e-4f) << m->name << " frame " << f;
        EXPECT_NEAR(d.y, step->y, 1e-4f) << m->name << " frame " << f;
      }
    }
    last = std::move(now);
  }
  EXPECT_GT(joined.size(), 5u);
  EXPECT_GT(deaths, 0) << "the swerve into the block killed nobody";
  EXPECT_TRUE(boosted);
  EXPECT_LT(g.scene().findObjectsWithTag(Utilities::DESTROYABLE_OBSTACLE_TAG).size(), walls)
      << "the boosted crowd smashed no wall";
  if (g.crowd().memberCount() == 0) {
    EXPECT_EQ(g.gm().gameStates, GAME_STATES::ENDGAME);
    EXPECT_TRUE(g.gm().isLosewhenRun);
  }
  // What the player heard.
  std::map<std::string, int> heard;
  for (const pf::AudioPlayRecord& p : g.audio.plays()) ++heard[p.clip];
  EXPECT_GE(heard["ConnectAllies"], 1);
  EXPECT_GE(heard["GatheringSound1"] + heard["GatheringSound2"], 1);
  EXPECT_GE(heard["Death"], 1);
  EXPECT_GE(heard["Boost"], 1);
  EXPECT_GE(heard["Explosion"], 1);
  ::testing::Test::RecordProperty("deaths", deaths);
  ::testing::Test::RecordProperty("gathered", static_cast<int>(joined.size()));
}

// A lone main character steered into the first block it can reach without gathering anyone:
// the last member dies, the run is lost and the lose panel opens after its second of delay.
TEST(CrowdRun, TheLastMemberDyingLosesTheRun) {
  HeadlessGame g;
  g.openTrackWith({"Modules/Obstacle_13"});
  pf::Scene& s = g.scene();
  // The nearest deadly block ahead that is neither an enemy nor destroyable, and an x on it
  // away from every neutral before it.
  std::vector<glm::vec3> neutrals;
  for (auto& [id, p] : neutralsOnTrack(s)) neutrals.push_back(p);
  std::optional<float> aimX;
  float blockZ = 1e9f;
  for (pf::GameObject* o : s.findObjectsWithTag(Utilities::OBSTACLE_STANDARD_COLLIDER_TAG)) {
    const pf::Transform* parent = o->transform().parent();
    if (!parent || parent->gameObject().compareTag(Utilities::DESTROYABLE_OBSTACLE_TAG)) continue;
    if (o->getComponent<pf::Collider>() == nullptr || o->layer != 0) continue;  // enemies sit on "Enemy"
    const pf::Aabb b = o->getComponent<pf::Collider>()->bounds();
    if (b.min.z < 5.0f || b.min.z > blockZ) continue;
    for (float x = std::max(b.min.x + 0.3f, -6.5f); x <= std::min(b.max.x - 0.3f, 6.5f); x += 0.25f) {
      const bool clear = std::all_of(neutrals.begin(), neutrals.end(), [&](const glm::vec3& n) {
        return n.z > b.max.z || std::fabs(n.x - x) > 1.4f;
      });
      if (clear) {
        aimX = x;
        blockZ = b.min.z;
        break;
      }
    }
  }
  ASSERT_TRUE(aimX.has_value()) << "no reachable block on the track";

  g.gm().ClickToStartGame();
  pf::HeadlessRunner& r = *g.runner;
  const int64_t f0 = r.frame() + 1;
  r.pressAt(f0, kCentre);
  r.moveAt(f0 + 1, kCentre + glm::vec2(*aimX * 45.0f, 0.0f));
  ASSERT_TRUE(r.runUntil([&] { return g.crowd().memberCount() == 0; }, 60 * 20));
  EXPECT_EQ(g.gm().gameStates, GAME_STATES::ENDGAME);
  EXPECT_TRUE(g.gm().isLosewhenRun);
  pf::GameObject* dead = g.game->deadChars->child(0);
  ASSERT_NE(dead, nullptr);
  EXPECT_TRUE(dead->getComponent<AllyStatus>()->isDeath());
  EXPECT_NEAR(dead->transform().position().x, *aimX, 0.05f);

  pf::GameObject* lose = s.get(g.game->ui->losePanel);
  r.runFrames(55);
  EXPECT_FALSE(lose->activeInHierarchy());  // the interstitial's second
  r.runFrames(10);
  EXPECT_TRUE(lose->activeInHierarchy());
  r.runFrames(300);  // the dead character's object is gone after 4 s
  EXPECT_EQ(g.game->deadChars->childCount(), 0u);
}

}  // namespace
