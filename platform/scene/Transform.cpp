/*
 * Turns poses stored relative to a parent into world space and back, and keeps parent and child
 * links in step. The plain world getters walk the parent chain up to the root on each call, and
 * the setters take the parent's part out so that only local values are stored. worldMatrix and
 * worldScale instead read a cache on the owner object, filled parent first and valid for one stamp
 * from newWorldPass. setParent uses both directions: it reads the world pose through the old
 * parent, relinks, then writes it back through the new one.
 */
#include "platform/scene/Transform.h"

#include "platform/core/Float4.h"
#include "platform/scene/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pf {

glm::quat Transform::fromEulerDegrees(glm::vec3 d) {
  const glm::vec3 r = glm::radians(d);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::toEulerDegrees(glm::quat q) {
  // Inverse of fromEulerDegrees (y * x * z order). Angles come back in [0, 360).
  q = glm::normalize(q);
  const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  float x, y, z;
  // Within about 0.26 degrees of straight up or down, y and z turn about the same axis, so the
  // whole turn goes into y and z becomes 0. This also keeps a sinX rounded past 1 out of asin.
  if (std::abs(sinX) >= 0.99999f) {
    x = std::copysign(glm::half_pi<float>(), sinX);
    y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    z = 0.0f;
  } else {
    // asin gives -90 to 90 only, so other pitches return as an equal rotation: (120, 0, 0) comes
    // back as (60, 180, 180).
    x = std::asin(sinX);
    y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  auto wrap = [](float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // -90 becomes 270; a tiny negative angle would round up to 360 itself, so values this close
    // snap to 0.
    if (w > 359.9995f) w = 0.0f;
    return w;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

glm::vec3 Transform::localEulerAngles() const { return toEulerDegrees(localRotation); }
void Transform::setLocalEulerAngles(glm::vec3 d) { localRotation = fromEulerDegrees(d); }
glm::vec3 Transform::eulerAngles() const { return toEulerDegrees(rotation()); }
void Transform::setEulerAngles(glm::vec3 d) { setRotation(fromEulerDegrees(d)); }

glm::mat4 Transform::localToWorld() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                glm::scale(glm::mat4(1.0f), localScale);
  return parent_ ? parent_->localToWorld() * m : m;
}

uint32_t Transform::newWorldPass() {
  // Main thread only, like the scene. Wrapping back to a stamp still cached somewhere would
  // take 2^32 passes; 0 is skipped since it means "never cached".
  static uint32_t next = 0;
  if (++next == 0) ++next;
  return next;
}

// Const readers may fill the cache, since only the pointer to the owner is const here.
PassCache& Transform::cache() const { return owner_->pass_; }

void Transform::refreshPass(uint32_t pass) const {
  // translate * rotate * scale and parent * local without the products by the constant zeros
  // and ones of those matrices: glm's sums in glm's order (left to right), less the zero terms,
  // so the result is localToWorld()'s to the bit.
  const glm::mat3 r = glm::mat3_cast(localRotation);
  const glm::vec3 c0 = r[0] * localScale.x, c1 = r[1] * localScale.y, c2 = r[2] * localScale.z;
  const glm::vec3& t = localPosition;
  PassCache& mine = cache();
  if (parent_) {
    PassCache& up = parent_->cache();
    // The recursion stops at the first ancestor already stamped for this pass, so siblings share
    // their parent's work.
    if (up.stamp != pass) parent_->refreshPass(pass);
    // Column sums four lanes at a time (the same products and sums, in the same order).
    const Float4 p0 = loadFloat4(up.world[0]), p1 = loadFloat4(up.world[1]), p2 = loadFloat4(up.world[2]);
    storeFloat4(mine.world[0], (p0 * c0.x + p1 * c0.y) + p2 * c0.z);
    storeFloat4(mine.world[1], (p0 * c1.x + p1 * c1.y) + p2 * c1.z);
    storeFloat4(mine.world[2], (p0 * c2.x + p1 * c2.y) + p2 * c2.z);
    // A position has w = 1, so the parent's translation is added here but not to the three axis
    // columns, whose w is 0.
    storeFloat4(mine.world[3], ((p0 * t.x + p1 * t.y) + p2 * t.z) + loadFloat4(up.world[3]));
    mine.scale = up.scale * localScale;
  } else {
    mine.world[0] = glm::vec4(c0, 0.0f);
    mine.world[1] = glm::vec4(c1, 0.0f);
    mine.world[2] = glm::vec4(c2, 0.0f);
    mine.world[3] = glm::vec4(t, 1.0f);
    mine.scale = localScale;
  }
  mine.stamp = pass;
}

// The reference points into the owner's cache and a later pass overwrites it. Pass 0 would match a
// cache that was never filled.
const glm::mat4& Transform::worldMatrix(uint32_t pass) const {
  PassCache& c = cache();
  if (c.stamp != pass) refreshPass(pass);
  return c.world;
}

const glm::vec3& Transform::worldScale(uint32_t pass) const {
  PassCache& c = cache();
  if (c.stamp != pass) refreshPass(pass);
  return c.scale;
}

glm::mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

// An object's own rotation and scale do not move its origin, so the parent's matrix is enough.
glm::vec3 Transform::position() const {
  if (!parent_) return localPosition;
  return glm::vec3(parent_->localToWorld() * glm::vec4(localPosition, 1.0f));
}

// With an unrotated parent at x = 10 and scale 2, world x = 16 is stored as 3. Needs non-zero
// parent scales, as the matrix is inverted.
void Transform::setPosition(glm::vec3 world) {
  localPosition = parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation) : localRotation;
}

void Transform::setRotation(glm::quat world) {
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

// Multiplies per axis and ignores rotations between the levels, so it is not exact under a
// rotated, unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale : localScale;
}

glm::vec3 Transform::transformPoint(glm::vec3 p) const {
  return glm::vec3(localToWorld() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(glm::vec3 p) const {
  return glm::vec3(worldToLocal() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::lookAt(glm::vec3 target, glm::vec3 worldUp) {
  const glm::vec3 dir = target - position();
  // A target within a millionth of a unit gives no direction to normalise; the rotation stays as
  // it was.
  if (glm::dot(dir, dir) < 1e-12f) return;
  // quatLookAtLH makes +z face the target, matching forward().
  setRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

size_t Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<size_t>(it - parent_->children_.begin());
}

// Changes the list only; the caller sets the child's parent_.
void Transform::adoptChild(Transform* child) {
  // Grown once for most parents, not 1, 2, 4; three pointers take the allocator's smallest block.
  if (children_.capacity() == 0) children_.reserve(3);
  children_.push_back(child);
}

// A transform counts as its own child here, which lets setParent refuse itself as well as its
// descendants.
bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  assert(!(newParent && newParent->isChildOf(this)) && "re-parenting under own descendant");
  // Still refuses when asserts are compiled out: a loop in the links would make every walk up the
  // chain endless.
  if (newParent && newParent->isChildOf(this)) return;
  const bool wasActive = owner_->activeInHierarchy();
  glm::vec3 wp{}, ws{};
  glm::quat wr{};
  if (keepWorldPose) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->adoptChild(this);
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
    const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    // World scale 6 under a parent of 2 is stored as 3; on an axis where the parent is 0, the
    // world value is kept undivided.
    localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  // Runs last, when links and pose are final, with the active state from before the move.
  owner_->onHierarchyActiveChanged(wasActive);
}

}  // namespace pf
