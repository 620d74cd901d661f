#include "platform/fx/ParticleSystemsUpdater.h"

#include "platform/fx/ParticleSystem.h"

namespace pf {

void ParticleSystemsUpdater::step(Scene& scene, float dt, float unscaledDt) {
  const auto& live = SceneRegistry<ParticleSystem>::activeIn(scene);
  scratch_.assign(live.begin(), live.end());
  for (ParticleSystem* ps : scratch_) {
    if (ps->manualSimulation || !ps->registryEntry().isRegistered() || ps->isDestroyed()) continue;
    if (ps->isAlive()) ps->simulate(ps->useUnscaledTime ? unscaledDt : dt);
  }
}

}  // namespace pf
