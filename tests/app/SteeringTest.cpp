// The automatic player's steering: it takes a neutral at the crowd's edge (which widens the
// crowd for the rows after), it learns where a moving obstacle turns back, and over the first
// levels it gathers most of the neutrals and keeps them.
#include "app/LevelSession.h"
#include "app/Steering.h"
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "game/GameScene.h"
#include "game/Utilities.h"
#include "platform/physics/Collider.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/Instantiate.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The beam's ranking must give the places a full sort gives, ties included: the planner keeps
// the first distinct shifts it reads, so a tie placed otherwise changes where the crowd goes.
TEST(SteerRanking, PlacesWhatItReadsAsAFullSortDoes) {
  struct Case {
    const char* name;
    size_t size;
    int distinctScores;  // 0: a descending run, -1: an ascending one
    size_t read;         // how many are read, best first
  };
  const Case cases[] = {
      {"empty", 0, 3, 0},
      {"one", 1, 3, 1},
      {"a short span, all ties", 16, 1, 16},
      {"just past a short span", 17, 2, 17},
      {"a beam's worth, many ties", 400, 7, 10},
      {"a beam's worth, read to the end", 400, 7, 400},
      {"all ties, read past the first cut", 1000, 1, 300},
      {"mostly distinct", 1500, 100000, 40},
      {"already best first", 300, 0, 300},
      {"worst first", 300, -1, 300},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    std::vector<app::SteerRank> ranks(c.size);
    for (uint32_t i = 0; i < c.size; ++i) {
      float score = 0.0f;
      if (c.distinctScores > 0) score = static_cast<float>(random() % static_cast<uint32_t>(c.distinctScores)) * 0.25f;
      else score = c.distinctScores == 0 ? -static_cast<float>(i) : static_cast<float>(i);
      ranks[i] = {score, i};
    }
    std::vector<app::SteerRank> sorted = ranks;
    std::sort(sorted.begin(), sorted.end(), [](const app::SteerRank& a, const app::SteerRank& b) { return a.score > b.score; });
    app::SteerRanking ranking(ranks);
    ASSERT_EQ(ranking.size(), c.size) << c.name;
    for (size_t k = 0; k < c.read; ++k) {
      const app::SteerRank& r = ranking.at(k);
      // Best first everywhere; the very places where the library is the GNU one.
      if (k > 0) {
        EXPECT_GE(ranks[k - 1].score, r.score) << c.name << " at " << k;
      }
#if defined(__GLIBCXX__)
      EXPECT_EQ(r.index, sorted[k].index) << c.name << " at " << k;
#endif
      EXPECT_EQ(r.score, sorted[k].score) << c.name << " at " << k;
    }
  }
}

TEST(PingPong, TravelPastAnEndTurnsBack) {
  struct Case {
    float x, lo, hi, want;
  };
  const Case cases[] = {
      {2.0f, 0.0f, 10.0f, 2.0f},     // inside
      {12.0f, 0.0f, 10.0f, 8.0f},    // past the far end, back by as much
      {-3.0f, 0.0f, 10.0f, 3.0f},    // behind the near end
      {23.0f, 0.0f, 10.0f, 3.0f},    // there and back, and on again
      {-17.0f, -5.0f, 5.0f, 3.0f},   // far behind an end about the middle
      {4.0f, 1.0f, 1.0f, 1.0f},      // no travel: stays at its place
  };
  for (const Case& c : cases) EXPECT_NEAR(app::pingPong(c.x, c.lo, c.hi), c.want, 1e-4f) << c.x;
}

// The game scene on its menu, with the track's own neutrals and obstacles taken away, so a test
// sets out only what it looks at.
class Steering : public ::testing::Test {
protected:
  Steering() {
    pf::setStore(&store);
    game = buildGameScene(runner.scene());
    runner.runFrames(3);
    for (const char* tag : {Utilities::NEUTRAL_CHAR_TAG, Utilities::OBSTACLE_STANDARD_COLLIDER_TAG,
                            Utilities::DESTROYABLE_OBSTACLE_TAG, Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER})
      for (pf::GameObject* o : runner.scene().findObjectsWithTag(tag))
        if (o->transform().parent() != &game->crowd->transform()) o->setActive(false);
  }
  ~Steering() override {
    game.reset();
    pf::setStore(nullptr);
  }

  glm::vec3 lead() const { return game->crowd->TopChar()->transform().position(); }
  float steer() { return app::steerFingerStep(runner.scene(), *game->crowd, *game->movement, {}, memory); }

  pf::MemoryStore store;
  pf::HeadlessRunner runner{pf::HeadlessRunnerDef{.stepSec = 1.0f / 60.0f, .seed = 5}};
  std::unique_ptr<GameSceneParts> game;
  app::SteerMemory memory;
};

// A lone neutral right of the lead: heading straight at it takes it, but taking it at the edge
// of the reach leaves the crowd wider (and is the shorter move), so the planner aims short of it.
TEST_F(Steering, ALoneNeutralIsTakenAtTheCrowdsEdge) {
  ASSERT_EQ(game->crowd->memberCount(), 1u);
  const glm::vec3 at = lead();
  pf::InstantiateOptions o;
  o.position = at + glm::vec3(2.0f, 0.0f, 8.0f);
  ASSERT_NE(pf::instantiate(runner.scene(), "Characters/NeutralChar", o), nullptr);
  const float step = steer();
  EXPECT_GT(step, 0.0f) << "the finger moves toward it";
  EXPECT_GT(memory.target, 0.9f) << "aimed too short to touch it";
  EXPECT_LT(memory.target, 1.3f) << "aimed at it, not at the edge of the reach";
}

// An obstacle going to and fro across the track: once seen turning back, its ends are known,
// and a crowd standing beyond them is not steered away from it.
TEST_F(Steering, AMovingObstacleIsKnownByWhereItTurnsBack) {
  pf::Scene& scene = runner.scene();
  pf::GameObject& saw = scene.createObject("Saw");
  saw.tag = Utilities::OBSTACLE_STANDARD_COLLIDER_TAG;
  saw.addComponent<pf::BoxCollider>().size = glm::vec3(1.0f, 1.0f, 1.0f);
  const glm::vec3 at = lead();
  auto place = [&](float x) {
    saw.transform().setPosition(at + glm::vec3(x, 0.5f, 30.0f));
    steer();
  };
  for (float x = -2.0f; x <= 2.0f; x += 0.25f) place(x);
  ASSERT_EQ(memory.obstacles.size(), 1u);
  EXPECT_FALSE(memory.obstacles[0].reversed) << "it has only gone one way";
  for (float x = 2.0f; x >= -2.0f; x -= 0.25f) place(x);
  ASSERT_EQ(memory.obstacles.size(), 1u);
  const app::SteerObstacle& seen = memory.obstacles[0];
  EXPECT_TRUE(seen.reversed);
  EXPECT_NEAR(seen.lo, at.x - 2.0f, 0.3f);
  EXPECT_NEAR(seen.hi, at.x + 2.0f, 0.3f);
  EXPECT_LT(seen.vx, 0.0f);
}

// Something across the whole track ahead: the finger lifts (the crowd waits) only for one that
// moves, so it may clear, seen from far enough off to stop short of it and near enough to matter;
// trying a road again after dying on it, not for one coming across.
TEST_F(Steering, TheFingerLiftsToWaitOnlyForAMovingObstacleNearAhead) {
  struct Case {
    const char* what;
    float ahead;
    bool moves, across, careful, waits;
  };
  const Case cases[] = {
      {"a hammer going up and down, 3 ahead", 3.0f, true, false, false, true},
      {"a wall that stands, 3 ahead", 3.0f, false, false, false, false},
      {"a hammer too close to stop short of", 1.0f, true, false, false, false},
      {"a hammer far off", 10.0f, true, false, false, false},
      {"a saw coming across", 3.0f, true, true, false, true},
      {"a saw coming across, trying again after a death", 3.0f, true, true, true, false},
      {"a hammer, trying again after a death", 3.0f, true, false, true, true},
  };
  pf::Scene& scene = runner.scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory = {};
    pf::GameObject& wall = scene.createObject("Wall");
    wall.tag = Utilities::OBSTACLE_STANDARD_COLLIDER_TAG;
    auto& box = wall.addComponent<pf::BoxCollider>();
    box.size = glm::vec3(16.0f, 1.0f, 1.0f);
    const glm::vec3 at = lead();
    app::SteerLook look;
    look.careful = c.careful;
    for (int frame = 0; frame < 3; ++frame) {
      const float move = c.moves ? 0.1f * static_cast<float>(frame) : 0.0f;
      wall.transform().setPosition(
          glm::vec3(c.across ? move : 0.0f, 0.5f + (c.across ? 0.0f : move), at.z + c.ahead + 0.5f));
      app::steerFingerStep(scene, *game->crowd, *game->movement, look, memory);
    }
    EXPECT_EQ(memory.wait, c.waits);
    scene.destroy(wall);
    runner.runFrames(1);
  }
}

// Over the first ten levels, steering by what it sees, waiting for the way to clear and buying
// upgrades, the player brings most of the neutrals placed on the tracks to the end of the road
// (the lead not counted; a level lost on the road brings none), where a crowd that only weaved
// brought a sixth.
TEST(SteeringLevels, OverTheFirstTenLevelsMostNeutralsAreGatheredAndKept) {
  pf::MemoryStore store;
  pf::setStore(&store);
  {
    pf::HeadlessRunner runner(pf::HeadlessRunnerDef{.stepSec = 1.0f / 60.0f, .seed = 5});
    auto game = buildGameScene(runner.scene());
    app::LevelSessionDef def;
    def.spend = true;
    app::LevelSession session(runner, *game, def);
    int joined = 0, placed = 0, roadLosses = 0;
    std::string lines;
    for (int i = 0; i < 10; ++i) {
      const app::LevelRecord r = session.playLevel();
      ASSERT_NE(r.result, app::LevelResult::CutOff) << app::levelLine(r);
      lines += app::levelLine(r) + "\n";
      placed += r.neutrals;
      if (r.result == app::LevelResult::LoseRoad)
        ++roadLosses;
      else
        joined += std::max(0, r.gathered - 1);
    }
    EXPECT_GT(2 * joined, placed) << joined << " of " << placed << "\n" << lines;
    EXPECT_LE(roadLosses, 2) << lines;
  }
  pf::setStore(nullptr);
}

}  // namespace
