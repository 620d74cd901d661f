#pragma once
// Advances every enabled particle system of a scene once per frame, in the Late phase (after
// lateUpdate, so emitters have their final poses). Register with scene.addSystem(&updater).
#include "platform/scene/SceneSystem.h"

#include <vector>

namespace pf {

class ParticleSystem;

class ParticleSystemsUpdater final : public SceneSystem {
public:
  SystemPhase phase() const override { return SystemPhase::Late; }
  void step(Scene& scene, float dt, float unscaledDt) override;

private:
  std::vector<ParticleSystem*> scratch_;
};

}  // namespace pf
