// Two headless runs with the same seed and the same scripted input end in the same state.
#include "GameSceneFixture.h"

#include <gtest/gtest.h>

namespace {

struct Script {
  uint32_t seed;
  int64_t tapFrame;
  int64_t holdFrom, holdTo;
  float dragPx;
};

uint64_t play(const Script& sc) {
  GameScene g({.runner = {.seed = sc.seed}});
  g.tapAt(sc.tapFrame);
  g.runner.dragAt(sc.holdFrom, sc.holdTo, [&](float t) { return glm::vec2{270.0f + sc.dragPx * t, 300.0f}; });
  g.runner.releaseAt(sc.holdTo + 1, {270.0f + sc.dragPx, 300.0f});
  g.runner.runFrames(sc.holdTo + 30);
  // Die on the road and come back for another attempt, so the reset is part of the run.
  g.gm->OnGameOver();
  g.runner.runFrames(70);
  g.ui->ReloadMap();
  g.runner.runFrames(20);
  return g.runner.scene().stateHash();
}

TEST(Determinism, SameSeedAndScriptSameState) {
  const Script a{.seed = 7, .tapFrame = 5, .holdFrom = 20, .holdTo = 120, .dragPx = 90.0f};
  EXPECT_EQ(play(a), play(a));
  const Script b{.seed = 11, .tapFrame = 9, .holdFrom = 15, .holdTo = 200, .dragPx = -60.0f};
  EXPECT_EQ(play(b), play(b));
}

}  // namespace
