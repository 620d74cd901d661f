/*
 * Turns progress into transform values for the move, scale, rotate, jump and path tracks. begin
 * samples the start from the object and fixes the end, so a relative target is resolved against
 * the pose at that moment and begin has to run before apply. apply then works from those stored
 * values, p and the cycle number, not by adding to what it wrote last. Cycle n carries the motion
 * on by n times the start-to-end change. Rotation also exchanges Euler angles with the
 * TweenSystem.
 */
#include "platform/tween/TweenTracks.h"

#include <cmath>

namespace pf {

namespace {

// a*(1-p) + b*p lands exactly on a at 0 and on b at 1 (a + (b-a)*p does not).
glm::vec3 mixExact(glm::vec3 a, glm::vec3 b, float p) { return a * (1.0f - p) + b * p; }

}  // namespace

glm::vec3 positionIn(const Transform& t, Space space) {
  return space == Space::Local ? t.localPosition : t.position();
}

void setPositionIn(Transform& t, Space space, glm::vec3 p) {
  if (space == Space::Local)
    t.localPosition = p;
  else
    t.setPosition(p);
}

glm::quat rotationIn(const Transform& t, Space space) {
  return space == Space::Local ? t.localRotation : t.rotation();
}

void setRotationIn(Transform& t, Space space, glm::quat q) {
  if (space == Space::Local)
    t.localRotation = q;
  else
    t.setRotation(q);
}

glm::vec3 masked(glm::vec3 current, glm::vec3 value, uint8_t axes) {
  if (axes & AxisX) current.x = value.x;
  if (axes & AxisY) current.y = value.y;
  if (axes & AxisZ) current.z = value.z;
  return current;
}

// --- move -------------------------------------------------------------------------------

void MoveTrack::begin(GameObject* obj) {
  from_ = positionIn(obj->transform(), space_);
  end_ = relative_ ? from_ + to_ : to_;
}

void MoveTrack::apply(GameObject* obj, float p, int cycle) {
  const glm::vec3 delta = end_ - from_;
  const glm::vec3 a = from_ + static_cast<float>(cycle) * delta;
  // Cycle 0 uses end_ itself because from_ + (end_ - from_) can round to a slightly different
  // number; at p = 1 the object then lands exactly on its target. Going from 2 to 5, cycle 1 runs
  // from 5 to 8.
  const glm::vec3 b = cycle == 0 ? end_ : a + delta;
  Transform& t = obj->transform();
  const glm::vec3 v = mixExact(a, b, p);
  // With an axis left out, the position is read again at each step, so other code can move the
  // free axes while this tween runs.
  setPositionIn(t, space_, axes_ == AxisAll ? v : masked(positionIn(t, space_), v, axes_));
}

// --- scale ------------------------------------------------------------------------------

void ScaleTrack::begin(GameObject* obj) {
  from_ = obj->transform().localScale;
  // A relative scale is added, not multiplied: from 2 with a to_ of 0.5 it ends at 2.5.
  end_ = relative_ ? from_ + to_ : to_;
}

void ScaleTrack::apply(GameObject* obj, float p, int cycle) {
  const glm::vec3 delta = end_ - from_;
  const glm::vec3 a = from_ + static_cast<float>(cycle) * delta;
  const glm::vec3 b = cycle == 0 ? end_ : a + delta;
  Transform& t = obj->transform();
  t.localScale = masked(t.localScale, mixExact(a, b, p), axes_);
}

// --- rotate -----------------------------------------------------------------------------

void RotateTrack::begin(GameObject* obj) {
  const Transform& t = obj->transform();
  fromQ_ = rotationIn(t, space_);
  // One rotation has many Euler triples, and toEuler_ - fromEuler_ depends on which one is taken,
  // so the start angles are asked of the TweenSystem, where apply also stores the ones it reaches.
  fromEuler_ = sys_->eulerFor(t, space_);
  switch (mode_) {
    case RotateMode::Fast:
    case RotateMode::FastBeyond360:
      toEuler_ = relative_ ? fromEuler_ + to_ : to_;
      toQ_ = Transform::fromEulerDegrees(toEuler_);
      break;
    case RotateMode::LocalAxisAdd:
      toQ_ = fromQ_ * Transform::fromEulerDegrees(to_);
      break;
    case RotateMode::WorldAxisAdd:
      toQ_ = Transform::fromEulerDegrees(to_) * fromQ_;
      break;
  }
}

void RotateTrack::apply(GameObject* obj, float p, int cycle) {
  Transform& t = obj->transform();
  const float c = static_cast<float>(cycle);
  switch (mode_) {
    case RotateMode::Fast: {
      // The ends of cycle 0 and all later cycles go through Euler angles, so the triple can be
      // remembered. In between, cycle 0 uses glm::slerp, which takes the short way round: from yaw
      // 0 to 270 it turns 90 degrees backwards.
      if (cycle != 0 || p == 1.0f) {
        // Incremental repeats of a fast rotation continue by the same Euler change.
        const glm::vec3 step = toEuler_ - fromEuler_;
        // From yaw 0 to 90, cycle 1 at p = 0.5 gives 0 + 1.5 * 90 = 135.
        const glm::vec3 e = cycle == 0 ? toEuler_ : fromEuler_ + (c + p) * step;
        setRotationIn(t, space_, Transform::fromEulerDegrees(e));
        sys_->rememberEuler(t, space_, e);
      } else if (p == 0.0f) {
        setRotationIn(t, space_, fromQ_);
        sys_->rememberEuler(t, space_, fromEuler_);
      } else {
        setRotationIn(t, space_, glm::normalize(glm::slerp(fromQ_, toQ_, p)));
      }
      break;
    }
    case RotateMode::FastBeyond360: {
      // Blends the angles themselves, so turns beyond a full circle are played out: from 0 to 720,
      // p = 0.25 gives 180.
      const glm::vec3 step = toEuler_ - fromEuler_;
      const glm::vec3 a = fromEuler_ + c * step;
      const glm::vec3 b = cycle == 0 ? toEuler_ : a + step;
      const glm::vec3 e = mixExact(a, b, p);
      setRotationIn(t, space_, Transform::fromEulerDegrees(e));
      sys_->rememberEuler(t, space_, e);
      break;
    }
    case RotateMode::LocalAxisAdd:
      // Scaling the angles by c + p, instead of slerping to a finished rotation, keeps full turns:
      // 360 degrees of yaw at p = 0.5 is 180. Multiplying on the right turns about the object's
      // own axes; WorldAxisAdd multiplies on the left to turn about the axes of the chosen space.
      setRotationIn(t, space_, glm::normalize(fromQ_ * Transform::fromEulerDegrees(to_ * (c + p))));
      break;
    case RotateMode::WorldAxisAdd:
      setRotationIn(t, space_, glm::normalize(Transform::fromEulerDegrees(to_ * (c + p)) * fromQ_));
      break;
  }
}

// --- jump -------------------------------------------------------------------------------

void JumpTrack::begin(GameObject* obj) {
  from_ = positionIn(obj->transform(), space_);
  end_ = relative_ ? from_ + to_ : to_;
}

void JumpTrack::apply(GameObject* obj, float p, int cycle) {
  const glm::vec3 delta = end_ - from_;
  const glm::vec3 a = from_ + static_cast<float>(cycle) * delta;
  const glm::vec3 b = cycle == 0 ? end_ : a + delta;
  glm::vec3 v = mixExact(a, b, p);
  // No arc is added at the ends, or when an ease overshoots outside 0 to 1, so the start and
  // landing points stay exactly on the line.
  if (p > 0.0f && p < 1.0f) {
    const float f = p * static_cast<float>(count_);
    // k is the progress within the current hop, and 4k(1-k) rises from 0 to 1 and falls back. With
    // count_ = 2 and p = 0.25, f and k are both 0.5, so the full power_ is added.
    const float k = f - std::floor(f);
    v.y += power_ * 4.0f * k * (1.0f - k);
  }
  setPositionIn(obj->transform(), space_, v);
}

// --- path -------------------------------------------------------------------------------

void PathTrack::begin(GameObject* obj) {
  std::vector<glm::vec3> pts;
  pts.reserve(points_.size() + 1);
  // The current position becomes the first point, so the object does not jump to the first
  // waypoint. points_ is copied and stays as given.
  pts.push_back(positionIn(obj->transform(), space_));
  pts.insert(pts.end(), points_.begin(), points_.end());
  path_.build(std::move(pts), type_, resolution_);
}

void PathTrack::apply(GameObject* obj, float p, int cycle) {
  const auto& pts = path_.points();
  // Each further cycle starts where the previous one ended: if the last point lies 4 units along x
  // from the first, cycle 2 is shifted by 8.
  const glm::vec3 shift = static_cast<float>(cycle) * (pts.back() - pts.front());
  setPositionIn(obj->transform(), space_, path_.at(p) + shift);
}

}  // namespace pf
