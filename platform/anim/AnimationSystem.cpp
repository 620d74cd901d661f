#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"

namespace pf {

void AnimationSystem::step(Scene& scene, float dt, float unscaledDt) {
  // Event handlers may enable, disable or destroy animators: walk a copy and re-check each.
  // Destroy is deferred to the end of the frame, so the pointers stay valid for this pass.
  const auto& live = SceneRegistry<Animator>::activeIn(scene);
  scratch_.assign(live.begin(), live.end());
  samples_.clear();
  // A crowd's animators lie all over the heap: ask for the ones a few steps ahead early, so
  // the pass is not one cache miss after another.
  constexpr size_t kAheadSelf = 6, kAheadData = 4, kAheadParts = 2;
  const size_t n = scratch_.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAheadSelf < n) scratch_[i + kAheadSelf]->prefetchSelf();
    if (i + kAheadData < n) scratch_[i + kAheadData]->prefetchData();
    if (i + kAheadParts < n) scratch_[i + kAheadParts]->prefetchParts();
    Animator* a = scratch_[i];
    if (!a->registryEntry().isRegistered() || a->isDestroyed() || !a->isActiveAndEnabled()) continue;
    a->advance(a->updateMode == AnimatorUpdateMode::Unscaled ? unscaledDt : dt, &samples_);
  }
  samples_.clear();  // lets go of the controllers until the next frame
}

}  // namespace pf
