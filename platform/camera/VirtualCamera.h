#pragma once
// A virtual camera: a pose the rendering camera can take. Its object's rotation is the view
// rotation (local or world, as game code sets it); with a follow target its position is the
// target's position plus followOffset (world axes), reached with per-axis damping.
//
// Damping d (seconds, per world axis) is an exponential approach whose time constant is
// d / 4.6: a still target is closed to 1% in d seconds, and a target moving at constant speed
// v trails by v * d / 4.6. The approach is solved exactly for a target that moved linearly over
// the frame, so the result does not depend on the frame rate. d = 0 snaps.
#include "platform/render/SceneRegistry.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace pf {

class VirtualCamera : public Component {
public:
  ObjectRef follow;                     // null: the camera keeps its own position
  glm::vec3 followOffset{0.0f};         // world-space offset from the follow target
  glm::vec3 damping{1.0f, 1.0f, 1.0f};  // seconds per axis (x, y, z); 0 = no lag
  ObjectRef lookAt;                     // null: the camera keeps its own rotation
  float fieldOfView = 60.0f;            // vertical, degrees
  int priority = 10;                    // the highest live camera is shown; ties: last enabled

  // Moves the camera for a frame of dt seconds (called by the brain in the late phase).
  void updatePose(float dt);
  // Forgets the damping state: the next update snaps onto the target.
  void snap() { hasPrevious_ = false; }
  uint64_t enabledOrder() const { return enabledOrder_; }

  void onEnable() override;
  void onDisable() override;

  SceneRegistry<VirtualCamera>::Entry& registryEntry() { return entry_; }

private:
  SceneRegistry<VirtualCamera>::Entry entry_;
  uint64_t enabledOrder_ = 0;
  bool hasPrevious_ = false;
  ObjectRef previousFollow_;
  glm::vec3 previousGoal_{0.0f};
};

}  // namespace pf
