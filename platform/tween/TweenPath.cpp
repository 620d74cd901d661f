/*
 * Builds a table of cumulative distances along a curve and uses it to turn a fraction of the total
 * length into a position. build stores the points, settles the curve type and samples each
 * segment; at searches the table for the distance wanted and evaluates the curve between the two
 * rows around it. Both go through segmentPoint, so the measured curve is the one walked. Changing
 * points or type without rebuilding would leave the table stale.
 */
#include "platform/tween/TweenPath.h"

#include "platform/core/Log.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace pf {

namespace {

// Runs from p1 at u = 0 to p2 at u = 1; p0 and p3 only shape the tangents.
glm::vec3 catmullRom(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

glm::vec3 bezier(glm::vec3 p0, glm::vec3 c1, glm::vec3 c2, glm::vec3 p3, float u) {
  const float v = 1.0f - u;
  return v * v * v * p0 + 3.0f * v * v * u * c1 + 3.0f * v * u * u * c2 + u * u * u * p3;
}

}  // namespace

void TweenPath::build(std::vector<glm::vec3> points, PathType type, int resolution) {
  points_ = std::move(points);
  type_ = type;
  // The first point is the start, so 7 points make two segments, while 6 leave 5 after the start
  // and fall back. The type is changed before segmentCount runs, so counting and evaluation agree.
  if (type_ == PathType::CubicBezier && (points_.size() < 4 || (points_.size() - 1) % 3 != 0)) {
    log::warn("tween path: a cubic Bezier path needs three points per segment, got {}; using "
              "Catmull-Rom through the points",
              points_.empty() ? 0 : points_.size() - 1);
    type_ = PathType::CatmullRom;
  }
  table_.clear();
  total_ = 0.0f;
  const size_t segs = segmentCount();
  // One chord measures a straight segment exactly. For curves, a resolution of zero or less is
  // raised to 1, which also avoids dividing by zero below.
  const int steps = type_ == PathType::Linear ? 1 : std::max(1, resolution);
  table_.push_back({0.0f, 0, 0.0f});
  glm::vec3 prev = points_.empty() ? glm::vec3(0.0f) : points_.front();
  for (size_t s = 0; s < segs; ++s) {
    for (int i = 1; i <= steps; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(steps);
      const glm::vec3 p = segmentPoint(s, u);
      total_ += glm::length(p - prev);
      table_.push_back({total_, static_cast<uint32_t>(s), u});
      prev = p;
    }
  }
}

// The size check comes first because size() - 1 would wrap around on an empty path.
size_t TweenPath::segmentCount() const {
  if (points_.size() < 2) return 0;
  return type_ == PathType::CubicBezier ? (points_.size() - 1) / 3 : points_.size() - 1;
}

glm::vec3 TweenPath::segmentPoint(size_t seg, float u) const {
  switch (type_) {
    case PathType::Linear:
      return glm::mix(points_[seg], points_[seg + 1], u);
    case PathType::CatmullRom: {
      const size_t n = points_.size();
      const glm::vec3 p1 = points_[seg], p2 = points_[seg + 1];
      // The ends are mirrored so the curve leaves the first and reaches the last point
      // heading along its neighbour segment.
      const glm::vec3 p0 = seg > 0 ? points_[seg - 1] : 2.0f * p1 - p2;
      const glm::vec3 p3 = seg + 2 < n ? points_[seg + 2] : 2.0f * p2 - p1;
      return catmullRom(p0, p1, p2, p3, u);
    }
    case PathType::CubicBezier: {
      // Neighbouring segments share a point: segment 0 uses points 0 to 3, segment 1 uses 3 to 6.
      const size_t b = seg * 3;
      return bezier(points_[b], points_[b + 1], points_[b + 2], points_[b + 3], u);
    }
  }
  return points_[seg];
}

glm::vec3 TweenPath::at(float f) const {
  if (points_.empty()) return glm::vec3(0.0f);
  if (!(f > 0.0f)) return points_.front();
  if (f >= 1.0f || total_ <= 0.0f) return points_.back();
  const float d = f * total_;
  // Finds the first row at or beyond d. For points (0,0,0), (3,0,0), (3,4,0) the distances are 0,
  // 3, 7; f = 0.5 gives d = 3.5, between rows 3 and 7, so k = 0.125 and the result is (3, 0.5, 0).
  auto it = std::lower_bound(table_.begin(), table_.end(), d,
                             [](const Sample& s, float v) { return s.distance < v; });
  if (it == table_.begin()) return points_.front();
  if (it == table_.end()) return points_.back();
  const Sample& hi = *it;
  const Sample& lo = *(it - 1);
  const float span = hi.distance - lo.distance;
  const float k = span > 0.0f ? (d - lo.distance) / span : 0.0f;
  // A table row that ends a segment has u = 1 of that segment; the one before may belong to
  // the previous segment (u = 1 there is u = 0 here).
  const float uLo = lo.segment == hi.segment ? lo.u : 0.0f;
  return segmentPoint(hi.segment, uLo + (hi.u - uLo) * k);
}

}  // namespace pf
