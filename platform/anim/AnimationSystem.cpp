#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"

namespace pf {

void AnimationSystem::step(Scene& scene, float dt, float unscaledDt) {
  // Event handlers may enable, disable or destroy animators: walk a copy and re-check each.
  // Destroy is deferred to the end of the frame, so the pointers stay valid for this pass.
  const auto& live = SceneRegistry<Animator>::activeIn(scene);
  scratch_.assign(live.begin(), live.end());
  for (Animator* a : scratch_) {
    if (!a->registryEntry().isRegistered() || a->isDestroyed() || !a->isActiveAndEnabled()) continue;
    a->advance(a->updateMode == AnimatorUpdateMode::Unscaled ? unscaledDt : dt);
  }
}

}  // namespace pf
