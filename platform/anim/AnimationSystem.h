#pragma once
// Advances every enabled animator of a scene once per frame, in the scene's Animation phase
// (after update(), so poses follow this frame's parameter changes). Register it with
// scene.addSystem(&system); the scene does not own it. Animators playing the same state at the
// same clip time share one sample per frame (see PoseSampleCache).
#include "platform/anim/PoseSampleCache.h"
#include "platform/scene/SceneSystem.h"

#include <vector>

namespace pf {

class Animator;

class AnimationSystem final : public SceneSystem {
public:
  SystemPhase phase() const override { return SystemPhase::Animation; }
  void step(Scene& scene, float dt, float unscaledDt) override;

private:
  std::vector<Animator*> scratch_;
  PoseSampleCache samples_;
};

}  // namespace pf
