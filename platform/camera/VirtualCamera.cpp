/*
 * Follows and aims a virtual camera. updatePose() damps the position towards the target's, using
 * the goal remembered from the previous update, and then turns the camera from its new position.
 */
#include "platform/camera/VirtualCamera.h"

#include "platform/scene/Scene.h"

#include <cmath>

namespace pf {

namespace {

uint64_t nextEnableOrder() {
  static uint64_t n = 0;
  return ++n;
}

// ln(100): d seconds close a still gap to 1%.
constexpr float kDampingRate = 4.60517f;

// Exact solution of x' = (g(t) - x) / tau for g moving linearly from g0 to g1 over dt.
float damp(float x0, float g0, float g1, float d, float dt) {
  // Returning early also avoids dividing by zero below; no damping wins over no time.
  if (d <= 0.0f || dt <= 0.0f) return d <= 0.0f ? g1 : x0;
  const float tau = d / kDampingRate;
  const float e = std::exp(-dt / tau);
  const float u = (g1 - g0) / dt;
  // With x0 = 0, a still goal of 10 and d = dt = 1, e is 0.01 and the result 9.9.
  return g1 - u * tau + (x0 - g0 + u * tau) * e;
}

}  // namespace

void VirtualCamera::onEnable() {
  enabledOrder_ = nextEnableOrder();
  entry_.add(this, scene());
  hasPrevious_ = false;
}

void VirtualCamera::onDisable() { entry_.remove(); }

void VirtualCamera::updatePose(float dt) {
  Transform& t = transform();
  GameObject* target = scene().get(follow);
  if (target && !target->isPendingDestroy()) {
    const glm::vec3 goal = target->transform().position() + followOffset;
    // A remembered goal of another target would look like a huge movement in one frame, so a new
    // target is snapped to.
    if (!hasPrevious_ || !(previousFollow_ == follow)) {
      t.setPosition(goal);
    } else {
      const glm::vec3 x0 = t.position();
      t.setPosition({damp(x0.x, previousGoal_.x, goal.x, damping.x, dt),
                     damp(x0.y, previousGoal_.y, goal.y, damping.y, dt),
                     damp(x0.z, previousGoal_.z, goal.z, damping.z, dt)});
    }
    previousGoal_ = goal;
    previousFollow_ = follow;
    hasPrevious_ = true;
  } else {
    hasPrevious_ = false;
  }
  if (GameObject* aim = scene().get(lookAt)) {
    const glm::vec3 p = aim->transform().position();
    // A point at the camera's own position gives no direction to look in.
    if (p != t.position()) t.lookAt(p);
  }
}

}  // namespace pf
