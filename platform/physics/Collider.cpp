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

void capsuleInto(glm::vec3 p0, glm::vec3 p1, float r, WorldShape &w,
                 Aabb &bounds) {
  w.radius = r;
  w.p0 = p0;
  w.p1 = p1;
  bounds = {glm::min(p0, p1) - glm::vec3(r), glm::max(p0, p1) + glm::vec3(r)};
}

} // namespace

WorldShape Collider::shapeAt(const Pose &pose) const {
  WorldShape w;
  Aabb bounds;
  shapeInto(pose, w, bounds);
  return w;
}

// Writes field by field into the caller's storage and takes the bounds from
// the values in hand: the physics step rebuilds a thousand crowd capsules in
// place, and a temporary copied over them, or fields read back right after
// they were written, cost more than the shape itself.
void Collider::shapeInto(const Pose &pose, WorldShape &w, Aabb &bounds) const {
  ShapeFrame frame;
  shapeInto(pose, w, bounds, frame);
}

void Collider::shapeInto(const Pose &pose, WorldShape &w, Aabb &bounds,
                         ShapeFrame &frame) const {
  const bool unrotated = isIdentity(pose.rotation);
  w.kind = kind_;
  if (unrotated && isUnitScale(pose.scale) && kind_ == ShapeKind::Capsule) {
    // A crowd member's capsule running straight: no scale or turn to apply.
    const auto &cap = static_cast<const CapsuleCollider &>(*this);
    const float r = std::abs(cap.radius);
    const float half = std::max(0.0f, 0.5f * std::abs(cap.height) - r);
    const glm::vec3 c = pose.position + center;
    const glm::vec3 axis = axisOf(cap.direction, half);
    frame = {center, axis};
    capsuleInto(c - axis, c + axis, r, w, bounds);
    return;
  }
  const glm::vec3 s = pose.scale;
  const glm::vec3 as = glm::abs(s);
  frame.centre = unrotated ? s * center : pose.rotation * (s * center);
  const glm::vec3 c = pose.position + frame.centre;
  switch (kind_) {
  case ShapeKind::Box: {
    const auto &box = static_cast<const BoxCollider &>(*this);
    const glm::mat3 axes =
        unrotated ? glm::mat3(1.0f) : glm::mat3_cast(pose.rotation);
    const glm::vec3 half = 0.5f * glm::abs(box.size) * as;
    w.p0 = w.p1 = c;
    w.axes = axes;
    w.halfExtents = half;
    const glm::vec3 reach =
        glm::mat3(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2])) *
        half;
    frame.reach = reach;
    bounds = {c - reach, c + reach};
    break;
  }
  case ShapeKind::Sphere: {
    const auto &sphere = static_cast<const SphereCollider &>(*this);
    const float r = std::abs(sphere.radius) * std::max({as.x, as.y, as.z});
    w.p0 = w.p1 = c;
    w.radius = r;
    bounds = {c - glm::vec3(r), c + glm::vec3(r)};
    break;
  }
  case ShapeKind::Capsule: {
    const auto &cap = static_cast<const CapsuleCollider &>(*this);
    const int d = std::clamp(cap.direction, 0, 2);
    // Selects, not indexing: an indexed local goes through memory too.
    const float along = d == 0 ? as.x : (d == 1 ? as.y : as.z);
    const float across = d == 0   ? std::max(as.y, as.z)
                         : d == 1 ? std::max(as.x, as.z)
                                  : std::max(as.x, as.y);
    const float r = std::abs(cap.radius) * across;
    const float half = std::max(0.0f, 0.5f * std::abs(cap.height) * along - r);
    glm::vec3 axis = axisOf(d, half);
    if (!unrotated)
      axis = pose.rotation * axis;
    frame.reach = axis;
    capsuleInto(c - axis, c + axis, r, w, bounds);
    break;
  }
  }
}

// shapeInto()'s last steps, from the frame it kept.
void Collider::placeShape(glm::vec3 position, const ShapeFrame &frame,
                          WorldShape &w, Aabb &bounds) {
  const glm::vec3 c = position + frame.centre;
  switch (w.kind) {
  case ShapeKind::Box:
    w.p0 = w.p1 = c;
    bounds = {c - frame.reach, c + frame.reach};
    break;
  case ShapeKind::Sphere:
    w.p0 = w.p1 = c;
    bounds = {c - glm::vec3(w.radius), c + glm::vec3(w.radius)};
    break;
  case ShapeKind::Capsule:
    capsuleInto(c - frame.reach, c + frame.reach, w.radius, w, bounds);
    break;
  }
}

void Collider::plainShapeInto(glm::vec3 position, WorldShape &w,
                              Aabb &bounds) const {
  if (kind_ != ShapeKind::Capsule) {
    Pose pose;
    pose.position = position;
    shapeInto(pose, w, bounds);
    return;
  }
  // shapeInto()'s straight-capsule case.
  const auto &cap = static_cast<const CapsuleCollider &>(*this);
  const float r = std::abs(cap.radius);
  const float half = std::max(0.0f, 0.5f * std::abs(cap.height) - r);
  const glm::vec3 c = position + center;
  const glm::vec3 axis = axisOf(cap.direction, half);
  w.kind = kind_;
  capsuleInto(c - axis, c + axis, r, w, bounds);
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
