#include "platform/fx/ParticleSystemsUpdater.h"

#include "platform/fx/ParticleSystem.h"

namespace pf {

void ParticleSystemsUpdater::step(Scene& scene, float dt, float unscaledDt) {
  // Walk a copy: systems leave the list as they finish.
  const auto& live = SceneRegistry<LiveParticleSystem>::activeIn(scene);
  scratch_.assign(live.begin(), live.end());
  for (LiveParticleSystem* entry : scratch_) {
    ParticleSystem* ps = entry->system;
    if (!ps->registryEntry().isRegistered() || ps->isDestroyed()) continue;
    // A manual system stays listed while alive, so clearing manualSimulation hands it back.
    if (!ps->settings().manualSimulation && ps->isAlive()) ps->simulate(ps->settings().useUnscaledTime ? unscaledDt : dt);
    ps->unlistIfIdle();
  }
}

}  // namespace pf
