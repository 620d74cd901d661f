/*
 * Registers a body with its scene's physics world and holds velocity and force requests for the
 * next step. Enabling looks up the world attached to the scene, and disabling or destruction
 * leaves through world_. The force methods append tagged entries to pending_ in call order, and
 * kinematic bodies drop them.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace pf {

Rigidbody::~Rigidbody() {
  if (world_)
    world_->removeBody(*this);
}

void Rigidbody::onEnable() {
  if (PhysicsWorld *w = PhysicsWorld::find(scene()))
    w->addBody(*this);
}

void Rigidbody::onDisable() {
  if (world_)
    world_->removeBody(*this);
}

void Rigidbody::setKinematic(bool kinematic) {
  if (kinematic == kinematic_)
    return;
  // The mode is stored before bodyModeChanged runs, so the world reads the new one.
  kinematic_ = kinematic;
  // Forces queued while dynamic must not linger for a later switch back.
  if (kinematic)
    pending_.clear();
  if (world_)
    world_->bodyModeChanged(*this);
}

void Rigidbody::setVelocity(glm::vec3 v) {
  velocity_ = v;
  // velocity_ also holds simulated values, so the flag marks one set by code.
  velocitySet_ = true;
}

void Rigidbody::setAngularVelocity(glm::vec3 w) {
  angularVelocity_ = w;
  angularVelocitySet_ = true;
}

void Rigidbody::addForce(glm::vec3 force, ForceMode mode) {
  if (!kinematic_)
    pending_.push_back({PendingForce::Linear, mode, force, {}});
}

void Rigidbody::addTorque(glm::vec3 torque, ForceMode mode) {
  if (!kinematic_)
    pending_.push_back({PendingForce::Torque, mode, torque, {}});
}

void Rigidbody::addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint,
                                   ForceMode mode) {
  if (!kinematic_)
    pending_.push_back({PendingForce::AtPoint, mode, force, worldPoint});
}

void Rigidbody::addExplosionForce(float force, glm::vec3 center, float radius,
                                  float upwardsModifier, ForceMode mode) {
  if (!kinematic_)
    pending_.push_back({PendingForce::Explosion,
                        mode,
                        {force, radius, upwardsModifier},
                        center});
}

} // namespace pf
