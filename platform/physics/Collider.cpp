#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace pf {

Collider::~Collider() {
  if (world_)
    world_->removeCollider(*this);
}

void Collider::onEnable() {
  if (PhysicsWorld *w = PhysicsWorld::find(scene()))
    w->addCollider(*this);
}

void Collider::onDisable() {
  if (world_)
    world_->removeCollider(*this);
}

Rigidbody *Collider::attachedRigidbody() const {
  return gameObject().getComponentInParent<Rigidbody>();
}

namespace {

// Local axis d (0 x, 1 y, 2 z) of the given length. Selects rather than an
// indexed store, which would go through memory on the hot path.
glm::vec3 axisOf(int d, float length) {
  d = std::clamp(d, 0, 2);
  return {d == 0 ? length : 0.0f, d == 1 ? length : 0.0f,
          d == 2 ? length : 0.0f};
}

} // namespace

WorldShape Collider::shapeAt(const Pose &pose) const {
  WorldShape w;
  Aabb bounds;
  shapeInto(pose, w, bounds);
  return w;
}

// Writes field by field into the caller's storage: the physics step rebuilds a
// thousand crowd capsules in place, and a returned temporary copied over them
// costs more than the shape itself.
void Collider::shapeInto(const Pose &pose, WorldShape &w, Aabb &bounds) const {
  const bool unrotated = isIdentity(pose.rotation);
  w.kind = kind_;
  if (unrotated && isUnitScale(pose.scale) && kind_ == ShapeKind::Capsule) {
    // A crowd member's capsule, every step: no scale or rotation to apply.
    const auto &cap = static_cast<const CapsuleCollider &>(*this);
    const float r = std::abs(cap.radius);
    const float half = std::max(0.0f, 0.5f * std::abs(cap.height) - r);
    const glm::vec3 c = pose.position + center;
    const glm::vec3 axis = axisOf(cap.direction, half);
    const glm::vec3 p0 = c - axis, p1 = c + axis;
    w.radius = r;
    w.p0 = p0;
    w.p1 = p1;
    bounds.min = glm::min(p0, p1) - glm::vec3(r);
    bounds.max = glm::max(p0, p1) + glm::vec3(r);
    return;
  }
  const glm::vec3 s = pose.scale;
  const glm::vec3 as = glm::abs(s);
  const glm::vec3 c =
      pose.position + (unrotated ? s * center : pose.rotation * (s * center));
  switch (kind_) {
  case ShapeKind::Box: {
    const auto &box = static_cast<const BoxCollider &>(*this);
    w.p0 = w.p1 = c;
    w.axes = unrotated ? glm::mat3(1.0f) : glm::mat3_cast(pose.rotation);
    w.halfExtents = 0.5f * glm::abs(box.size) * as;
    break;
  }
  case ShapeKind::Sphere: {
    const auto &sphere = static_cast<const SphereCollider &>(*this);
    w.p0 = w.p1 = c;
    w.radius = std::abs(sphere.radius) * std::max({as.x, as.y, as.z});
    break;
  }
  case ShapeKind::Capsule: {
    const auto &cap = static_cast<const CapsuleCollider &>(*this);
    const int d = std::clamp(cap.direction, 0, 2);
    const float rs = std::max(as[(d + 1) % 3], as[(d + 2) % 3]);
    w.radius = std::abs(cap.radius) * rs;
    const float half =
        std::max(0.0f, 0.5f * std::abs(cap.height) * as[d] - w.radius);
    glm::vec3 axis = axisOf(d, 1.0f);
    if (!unrotated)
      axis = pose.rotation * axis;
    w.p0 = c - axis * half;
    w.p1 = c + axis * half;
    break;
  }
  }
  bounds = boundsOf(w);
}

WorldShape Collider::worldShape() const {
  return shapeAt(worldPoseOf(transform()));
}

Pose worldPoseOf(const Transform &t) {
  Pose p{t.localPosition, t.localRotation, t.localScale};
  if (const Transform *parent = t.parent()) {
    const Pose pp = worldPoseOf(*parent);
    p.position = pp.position + pp.rotation * (pp.scale * p.position);
    p.rotation = pp.rotation * p.rotation;
    p.scale = pp.scale * p.scale;
  }
  return p;
}

} // namespace pf
