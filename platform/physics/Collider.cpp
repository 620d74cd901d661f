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

WorldShape Collider::shapeAt(const Pose &pose) const {
  const bool unrotated = pose.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 s = pose.scale;
  const glm::vec3 as = glm::abs(s);
  const glm::vec3 c =
      pose.position + (unrotated ? s * center : pose.rotation * (s * center));
  WorldShape w;
  w.kind = kind_;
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
    glm::vec3 axis{0.0f};
    axis[d] = 1.0f;
    if (!unrotated)
      axis = pose.rotation * axis;
    w.p0 = c - axis * half;
    w.p1 = c + axis * half;
    break;
  }
  }
  return w;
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
