#pragma once
// Collider components: a box, sphere or capsule fixed to its object's
// transform. The designer values (centre, size, radius, height, direction,
// isTrigger) are plain fields read at every physics step, so changing them at
// run time takes effect on the next step. Tag and layer are the object's. A
// collider takes part in physics while it is enabled and its object is active
// in hierarchy, in the PhysicsWorld attached to its scene.
//
// Sizes follow the object's lossy scale: a box scales per axis, a sphere by the
// largest axis, a capsule's height by its direction axis and its radius by the
// larger of the other two.
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeQueries.h"
#include "platform/scene/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <cstring>

namespace pf {

class Rigidbody;

// A world pose without shear: what a collider needs from its transform chain.
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// Exact bit tests for the common unrotated, unscaled case (most transforms in
// this game). A -0 component just takes the general path.
inline bool isIdentity(const glm::quat &q) {
  static const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
  return std::memcmp(&q, &kIdentity, sizeof q) == 0;
}
inline bool isUnitScale(const glm::vec3 &s) {
  static const glm::vec3 kOne{1.0f};
  return std::memcmp(&s, &kOne, sizeof s) == 0;
}

// What a world shape takes from its pose's rotation and scale and the designer
// values: the centre's offset from the object's position and, for a capsule,
// its half axis (for a box, the reach of its bounds). A collider whose pose
// only moved is the same shape placed anew.
struct ShapeFrame {
  glm::vec3 centre{0.0f};
  glm::vec3 reach{0.0f};
};

class Collider : public Component {
public:
  ~Collider() override;

  glm::vec3 center{0.0f}; // local offset of the shape's centre
  bool isTrigger = false;

  ShapeKind shapeKind() const { return kind_; }
  // The rigid body that carries this collider: on its own object or the nearest
  // parent's.
  Rigidbody *attachedRigidbody() const;
  // The world this collider is registered with; null while disabled or without
  // a world.
  PhysicsWorld *world() const { return world_; }

  // World-space shape for an object pose, and for the transform as it is now.
  WorldShape shapeAt(const Pose &pose) const;
  void shapeInto(const Pose &pose, WorldShape &shape, Aabb &bounds) const;
  // The same, keeping the frame of the shape for placeShape().
  void shapeInto(const Pose &pose, WorldShape &shape, Aabb &bounds,
                 ShapeFrame &frame) const;
  // A shape built by shapeInto() moved to a pose that differs from its own
  // only in position: bit for bit what shapeInto() gives for that pose.
  static void placeShape(glm::vec3 position, const ShapeFrame &frame,
                         WorldShape &shape, Aabb &bounds);
  // shapeInto() for an unrotated, unscaled pose at position, to the bit.
  void plainShapeInto(glm::vec3 position, WorldShape &shape,
                      Aabb &bounds) const;
  WorldShape worldShape() const;
  Aabb bounds() const { return boundsOf(worldShape()); }

  void onEnable() override;
  void onDisable() override;

protected:
  explicit Collider(ShapeKind kind) : kind_(kind) {}

private:
  friend class PhysicsWorld;
  friend struct PhysicsWorld::Impl;
  ShapeKind kind_;
  PhysicsWorld *world_ = nullptr;
  uint32_t proxy_ = UINT32_MAX;
};

class BoxCollider final : public Collider {
public:
  BoxCollider() : Collider(ShapeKind::Box) {}
  glm::vec3 size{1.0f}; // full extents, local units
};

class SphereCollider final : public Collider {
public:
  SphereCollider() : Collider(ShapeKind::Sphere) {}
  float radius = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
  CapsuleCollider() : Collider(ShapeKind::Capsule) {}
  float radius = 0.5f;
  float height = 2.0f; // end to end, caps included
  int direction = 1;   // local axis of the capsule: 0 x, 1 y, 2 z
};

// The world pose of a transform, composed from local poses (position, rotation,
// lossy scale).
Pose worldPoseOf(const Transform &t);

} // namespace pf
