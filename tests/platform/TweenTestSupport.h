#pragma once
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

namespace tweentest {

struct TweenFixture : ::testing::Test {
  pf::Scene scene;
  pf::TweenSystem tweens{scene};
  pf::GameObject& obj = scene.createObject("mover");

  void run(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) scene.frame(dt);
  }
  // Runs until pred holds after a frame; returns the frames run (or -1 past maxFrames).
  template <typename Pred>
  int runUntil(Pred pred, int maxFrames, float dt = 1.0f / 60.0f) {
    for (int i = 1; i <= maxFrames; ++i) {
      scene.frame(dt);
      if (pred()) return i;
    }
    return -1;
  }
};

}  // namespace tweentest
