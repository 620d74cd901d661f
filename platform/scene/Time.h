#pragma once
// Frame and physics time of one scene. Scaled time drives gameplay; unscaled time drives UI.
#include <cstdint>

namespace pf {

struct Time {
  float deltaTime = 0.0f;          // scaled seconds of this frame
  float unscaledDeltaTime = 0.0f;  // real seconds of this frame
  float timeScale = 1.0f;          // global game-time factor (slow motion < 1)
  float fixedDeltaTime = 0.02f;    // physics step in scaled seconds; changeable at run time
  float maximumDeltaTime = 1.0f / 3.0f;  // a long stall never runs more physics than this
  double time = 0.0;               // scaled seconds since the scene started
  double unscaledTime = 0.0;
  double fixedTime = 0.0;          // scaled time of the physics steps run so far
  int64_t frameCount = 0;
  bool inFixedStep = false;        // true while the physics phase runs (deltaTime reads the step)

  // The delta a behaviour should use now: the fixed step inside the physics phase.
  float dt() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

}  // namespace pf
