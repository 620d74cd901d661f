#pragma once
// The automatic player's steering: where the held finger goes next, from what is on the track
// ahead. The headless session and the window's bot both steer with it.
#include "app/SteeringRank.h"
#include "platform/physics/ShapeQueries.h"
#include "platform/scene/ObjectRef.h"

#include <cstdint>
#include <utility>
#include <vector>

class AlliesController;
class AlliesMovement;
class ItemPickUp;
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
  // After dying on this road: members weigh double against neutrals, and only what clears the
  // way where it stands is waited for (nothing coming across).
  bool careful = false;
};

// One way through the rows ahead: the shift the crowd holds at each row, what it took, and
// the members it would have gained (crowd-relative places), which widen it for the next rows.
struct SteerPlan {
  static constexpr int kMaxGained = 24;
  float shift = 0.0f, firstShift = 0.0f, score = 0.0f;
  float left = 0.0f, right = 0.0f;  // the crowd's extent, gained members included
  float gained[kMaxGained] = {};
  int gainedCount = 0;
};

// A way on from the beam being ranked: the plan it carries on and the shift it takes.
struct SteerPick {
  uint32_t parent = 0;
  float shift = 0.0f;
};

// An obstacle as the steering has watched it: its centre's sideways place, speed and the ends
// of its travel seen so far.
struct SteerObstacle {
  pf::ObjectRef ref;
  float x = 0.0f, lo = 0.0f, hi = 0.0f, vx = 0.0f;
  int dir = 0;            // last direction it moved in: -1, 0 (not yet), 1
  bool reversed = false;  // it has turned back at least once, so lo and hi are its ends
  pf::Aabb bounds;        // last frame's
  float sinceChange = 0.0f;  // s since its box last changed
};

// What the steering keeps from one frame to the next.
struct SteerMemory {
  std::vector<float> memberXs;                              // scratch
  std::vector<SteerObstacle> obstacles, obstaclesNow;       // the obstacles watched, last frame and this
  std::vector<pf::Ref<ItemPickUp>> pickups;                 // keys and gifts on the track
  int pickupRescan = 0;                                     // frames until they are looked for again
  std::vector<SteerPlan> beam, parents;                     // scratch: this row's beam, the last row's
  std::vector<float> shifts;                                // scratch
  std::vector<SteerRank> order;                             // scratch: the ways on, best first
  std::vector<SteerPick> picks;                             // scratch: the ways on
  float target = 0.0f;                                      // the crowd's shift last aimed at
  // Whether the finger should be off the screen (the crowd waiting for the way to clear), how
  // long it has waited, and where waiting may start again after it gave up.
  bool wait = false;
  float waitedSec = 0.0f;
  float noWaitBeforeZ = -1e9f;
};

// The held finger's next sideways step, in pixels, toward the best shift of the whole crowd
// (see docs/architecture.md, "Whole levels headless"); 0 without a crowd. Reads only what is
// on the track; the window's bot and the headless session both steer with it.
float steerFingerStep(pf::Scene& scene, AlliesController& crowd, AlliesMovement& movement, const SteerLook& look,
                      SteerMemory& memory);

// What the held finger does after a steering step: lift to let the way ahead clear (the crowd
// coasts to a stop), go down again where it was once the wait is over, or move by the step.
// `waiting` is the caller's own record of a lift it made for the steering.
enum class FingerAction { Lift, PutDown, Move };
FingerAction fingerAction(const SteerMemory& memory, bool& waiting);

// x carried on past lo or hi turns back, as an obstacle going to and fro does: where it is
// once it has travelled that far from lo (for lo < hi; lo itself when they meet).
float pingPong(float x, float lo, float hi);

}  // namespace app
