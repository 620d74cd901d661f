#pragma once
// The automatic player's steering: where the held finger goes next, from what is on the track
// ahead. The headless session and the window's bot both steer with it.
#include "platform/scene/ObjectRef.h"

#include <utility>
#include <vector>

class AlliesController;
class AlliesMovement;
namespace pf {
class Scene;
}

namespace app {

// How far the steering looks and how fast the finger follows.
struct SteerLook {
  float lookAheadUnits = 30.0f;    // neutrals further ahead are not steered to yet
  float dangerAheadUnits = 14.0f;  // obstacles further ahead are not dodged yet
  float steerGain = 0.35f;         // of the gap to the target, in pixels per frame
  float maxFingerStepPx = 14.0f;   // per frame
};

// What the steering keeps from one frame to the next.
struct SteerMemory {
  std::vector<float> memberXs;                              // scratch
  std::vector<std::pair<pf::ObjectRef, float>> obstacleXs;  // last frame's obstacle centres
};

// The held finger's next sideways step, in pixels, toward the best shift of the whole crowd
// (see docs/architecture.md, "Whole levels headless"); 0 without a crowd. Reads only what is
// on the track; the window's bot and the headless session both steer with it.
float steerFingerStep(pf::Scene& scene, AlliesController& crowd, AlliesMovement& movement, const SteerLook& look,
                      SteerMemory& memory);

}  // namespace app
