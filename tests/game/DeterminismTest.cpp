// Headless runs of the game scene on a laid, generated level: the same seed and the same
// scripted input end in the same state, and the state hash that says so does follow the state
// (a hash that ignored it would make the first promise empty).
#include "GameSceneFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kLevel = 10;  // generated, with random surface, pickups and neutrals

struct Script {
  uint32_t seed;
  int64_t tapFrame;
  int64_t holdFrom, holdTo;
  float dragPx;
};

struct Outcome {
  uint64_t hash = 0;
  size_t modules = 0;
  float ran = 0.0f;
};

Outcome play(const Script& sc) {
  GameScene g({.runner = {.seed = sc.seed}, .level = kLevel});
  g.tapAt(sc.tapFrame);
  g.runner.dragAt(sc.holdFrom, sc.holdTo, [&](float t) { return glm::vec2{270.0f + sc.dragPx * t, 300.0f}; });
  g.runner.releaseAt(sc.holdTo + 1, {270.0f + sc.dragPx, 300.0f});
  g.runner.runFrames(sc.holdTo + 30);
  Outcome out;
  out.ran = g.gm->currentRunDistance;
  // Die on the road and come back for another attempt, so the reset is part of the run.
  g.gm->OnGameOver();
  g.runner.runFrames(70);
  g.ui->ReloadMap();
  g.runner.runFrames(20);
  out.modules = g.level ? g.level->placedModules.size() : 0;
  out.hash = g.runner.scene().stateHash();
  return out;
}

TEST(Determinism, SameSeedAndScriptSameStateOnALaidLevel) {
  const Script a{.seed = 7, .tapFrame = 5, .holdFrom = 20, .holdTo = 120, .dragPx = 90.0f};
  const Outcome first = play(a);
  // The run was a real one: a generated track was laid and the crowd ran on it.
  EXPECT_GE(first.modules, 4u);
  EXPECT_GT(first.ran, 10.0f);
  EXPECT_EQ(play(a).hash, first.hash);

  const Script b{.seed = 11, .tapFrame = 9, .holdFrom = 15, .holdTo = 200, .dragPx = -60.0f};
  const uint64_t second = play(b).hash;
  EXPECT_EQ(play(b).hash, second);
  EXPECT_NE(second, first.hash);
}

TEST(Determinism, AnotherSeedGivesAnotherState) {
  Script a{.seed = 7, .tapFrame = 5, .holdFrom = 20, .holdTo = 120, .dragPx = 90.0f};
  const uint64_t seven = play(a).hash;
  a.seed = 8;
  EXPECT_NE(play(a).hash, seven);
}

TEST(Determinism, TheHashFollowsOneMovedObject) {
  GameScene g({.level = kLevel});
  g.runner.runFrames(1);
  pf::Scene& s = g.runner.scene();
  const uint64_t before = s.stateHash();
  pf::GameObject& hero = *g.crowd->MainChar();
  const glm::vec3 at = hero.transform().position();
  hero.transform().setPosition(at + glm::vec3(0.01f, 0.0f, 0.0f));
  EXPECT_NE(s.stateHash(), before);
  hero.transform().setPosition(at);
  EXPECT_EQ(s.stateHash(), before);
  hero.setActive(false);
  EXPECT_NE(s.stateHash(), before);
}

}  // namespace
