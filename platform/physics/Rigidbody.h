#pragma once
// A rigid body: makes its object (and the colliders on it and on children
// without a body of their own) move under physics. Kinematic bodies follow
// their transform and push dynamic ones; dynamic bodies are simulated and write
// their pose back to the transform after each step. The centre of mass is the
// object's origin.
//
// Forces added between steps are applied at the next physics step (as the
// engine does); velocity set by code takes effect at the next step as well, and
// reading it afterwards gives the simulated value.
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace pf {

enum class ForceMode : uint8_t {
  Force,          // continuous, newtons: scaled by the step and the mass
  Acceleration,   // continuous, ignores the mass
  Impulse,        // instant, newton-seconds: scaled by the mass
  VelocityChange, // instant, ignores the mass
};

// Movement constraints, the engine's bit values.
enum RigidbodyConstraints : uint32_t {
  FreezeNone = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody final : public Component {
public:
  ~Rigidbody() override;

  float mass = 1.0f;         // kg; read at each step
  float drag = 0.0f;         // linear damping per second
  float angularDrag = 0.05f; // angular damping per second
  bool useGravity = true;
  // Bodies that share a non-zero group never collide with each other (the bones
  // of one ragdoll, which overlap at their joints).
  int collisionGroup = 0;

  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);

  glm::vec3 velocity() const { return velocity_; }
  void setVelocity(glm::vec3 v);
  glm::vec3 angularVelocity() const {
    return angularVelocity_;
  } // radians per second
  void setAngularVelocity(glm::vec3 w);

  uint32_t constraints() const { return constraints_; }
  void setConstraints(uint32_t c) { constraints_ = c; }

  // Ignored by kinematic bodies, as the engine does.
  void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint,
                          ForceMode mode = ForceMode::Force);
  // The engine's explosion: a sphere of radius at center whose force falls
  // linearly from full at the centre to zero at the radius, measured to the
  // closest point of the body's colliders (the body's origin when it has none)
  // and applied there. upwardsModifier moves the apparent centre down by that
  // much for the direction only, so bodies are thrown upwards. radius 0 applies
  // the full force at any distance.
  void addExplosionForce(float force, glm::vec3 center, float radius,
                         float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  void onEnable() override;
  void onDisable() override;

private:
  friend class PhysicsWorld;
  friend struct PhysicsWorld::Impl;
  struct PendingForce {
    enum Kind : uint8_t { Linear, AtPoint, Torque, Explosion } kind;
    ForceMode mode;
    glm::vec3
        vec; // force or torque; explosion: (force, radius, upwardsModifier)
    glm::vec3 point; // world point; explosion: centre
  };
  bool kinematic_ = false;
  bool velocitySet_ = false;
  bool angularVelocitySet_ = false;
  uint32_t constraints_ = FreezeNone;
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  std::vector<PendingForce> pending_;
  PhysicsWorld *world_ = nullptr;
  uint32_t slot_ = UINT32_MAX;
};

} // namespace pf
