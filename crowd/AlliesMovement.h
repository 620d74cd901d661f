#pragma once
// AlliesMovement: moves the whole crowd every frame (hold to run, drag to steer, boosts).
// It sits on the crowd object beside AlliesController. This holds the running frame the
// game flow resets before each attempt; the per-frame steering grows here with the crowd's
// own work.
#include "game/Utilities.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec3.hpp>

class AlliesController;

class AlliesMovement : public pf::Component {
public:
  static inline AlliesMovement* Instance = nullptr;

  pf::Ref<AlliesController> alliesController;  // found on the same object on the first frame
  // The crowd always runs along +z and steers along x; only a reset writes these.
  glm::vec3 ForwardDirection{0.0f, 0.0f, 1.0f};
  glm::vec3 RightDirection{1.0f, 0.0f, 0.0f};
  glm::vec3 RunningPathAnchor{0.0f};
  bool updatingDirection = true;
  float leftRightCheckingRange = Utilities::crowdSidewaysLimit();

  // Restores the running frame. Nothing else is reset (a boost in progress carries over).
  void OnReset();

  void awake() override;
  void start() override;
  void onDestroy() override;
};
