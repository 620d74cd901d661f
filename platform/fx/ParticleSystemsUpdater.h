#pragma once
// Advances every enabled particle system of a scene once per frame, in the Late phase (after
// lateUpdate, so emitters have their final poses). Register with scene.addSystem(&updater).
// Only live systems are visited; one that has finished and has no particles left is dropped
// from the list until it is played or emits again.
#include "platform/scene/SceneSystem.h"

#include <vector>

namespace pf {

struct LiveParticleSystem;

class ParticleSystemsUpdater final : public SceneSystem {
public:
  SystemPhase phase() const override { return SystemPhase::Late; }
  void step(Scene& scene, float dt, float unscaledDt) override;

private:
  std::vector<LiveParticleSystem*> scratch_;
};

}  // namespace pf
