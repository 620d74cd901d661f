/*
 * Decides whether two collider shapes overlap, and measures bounds, closest points and ray hits on
 * a single shape. Box pairs use separating axes, a box and a rounded shape compare the rounded
 * shape's segment with the box in the box's own frame, and two rounded shapes compare segment
 * distance with the sum of their radii. Distances stay squared in the overlap tests to spare the
 * square root. The functions share no state, and the box code needs orthonormal axes because it
 * uses the transpose as the inverse.
 */
#include "platform/physics/ShapeQueries.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf {

namespace {

glm::vec3 closestOnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A sphere's segment has zero length, and returning here avoids dividing by zero.
  if (len2 <= 0.0f)
    return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + t * ab;
}

// Separating-axis test of two oriented boxes (15 axes). The epsilon on the
// cross-product terms keeps near-parallel edges from producing a false
// separating axis.
bool boxBox(const WorldShape &a, const WorldShape &b) {
  constexpr float kEps = 1e-6f;
  const glm::vec3 ea = a.halfExtents, eb = b.halfExtents;
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Entry r[i][j] is the cosine between axis i of a and axis j of b, which lets all 15 tests
      // run in a's frame.
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::abs(r[i][j]) + kEps;
    }
  const glm::vec3 d = b.p0 - a.p0;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]),
                      glm::dot(d, a.axes[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb =
        eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    // The comparison is strict, so boxes that merely touch are not separated.
    if (std::abs(t[i]) > ea[i] + rb)
      return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra =
        ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    // The offset t is expressed in a's frame, so column j of r projects it onto b's axis j.
    if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j])
      return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      // The cross product of a's axis i with b's axis j has no component along either, so just the
      // other two axes of each box enter. It is not normalised, but its length scales both sides
      // equally.
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb)
        return false;
    }
  }
  return true;
}

bool capsuleBox(const WorldShape &c, const WorldShape &box) {
  const glm::mat3 toLocal = glm::transpose(box.axes);
  const glm::vec3 q0 = toLocal * (c.p0 - box.p0);
  const glm::vec3 q1 = toLocal * (c.p1 - box.p0);
  return segmentBoxDistanceSq(q0, q1, box.halfExtents) <= c.radius * c.radius;
}

} // namespace

float segmentSegmentDistanceSq(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2,
                               glm::vec3 q2) {
  // Closest points of two segments (Ericson, Real-Time Collision
  // Detection 5.1.9).
  constexpr float kEps = 1e-12f;
  const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s, t;
  if (a <= kEps && e <= kEps)
    return glm::dot(r, r);
  if (a <= kEps) {
    s = 0.0f;
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kEps) {
      t = 0.0f;
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // Parallel segments make denom vanish. Any starting s will do then, because the clamping of
      // t below corrects s as well.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Pinning t to an end moves the target point, so s must be solved again for that end.
      // Segment (0,0,0)-(4,0,0) against (1,1,0)-(3,3,0) first gives s = 0, t = -0.5; with t = 0, s
      // becomes 4/16 = 0.25 and the squared distance is 1.
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  const glm::vec3 diff = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(diff, diff);
}

float segmentBoxDistanceSq(glm::vec3 q0, glm::vec3 q1, glm::vec3 h) {
  // The squared distance along the segment is a convex piecewise quadratic in t
  // whose pieces change where a coordinate crosses a face plane. Minimise each
  // piece exactly.
  const glm::vec3 d = q1 - q0;
  // Room for both ends plus two plane crossings on each of three axes.
  float breaks[8];
  int n = 0;
  breaks[n++] = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // A coordinate that does not change crosses no plane, and would divide by zero.
    if (d[i] == 0.0f)
      continue;
    for (float plane : {-h[i], h[i]}) {
      const float t = (plane - q0[i]) / d[i];
      if (t > 0.0f && t < 1.0f)
        breaks[n++] = t;
    }
  }
  breaks[n++] = 1.0f;
  std::sort(breaks, breaks + n);
  float best = std::numeric_limits<float>::max();
  for (int k = 0; k + 1 < n; ++k) {
    const float lo = breaks[k], hi = breaks[k + 1];
    // No coordinate crosses a face plane within a piece, so the midpoint tells which side holds
    // for all of it.
    const float mid = 0.5f * (lo + hi);
    float qa = 0.0f, qb = 0.0f, qc = 0.0f; // qa t^2 + qb t + qc on this piece
    for (int i = 0; i < 3; ++i) {
      const float x = q0[i] + mid * d[i];
      float off;
      if (x > h[i])
        off = q0[i] - h[i];
      else if (x < -h[i])
        off = q0[i] + h[i];
      else
        continue;
      qa += d[i] * d[i];
      qb += 2.0f * d[i] * off;
      qc += off * off;
    }
    float t = lo;
    // With h = (1,1,1), the segment (3,0,0)-(0,3,0) breaks at 1/3 and 2/3. The middle piece has qa
    // = 18, qb = -18, qc = 5, so t = 0.5 and the squared distance is 0.5. When qa is zero the
    // distance is constant on the piece, and lo serves as well as any t.
    if (qa > 0.0f)
      t = std::clamp(-qb / (2.0f * qa), lo, hi);
    // Rounding can take the quadratic slightly below zero.
    const float v = std::max(0.0f, (qa * t + qb) * t + qc);
    best = std::min(best, v);
    if (best == 0.0f)
      break;
  }
  return best;
}

Aabb boundsOf(const WorldShape &s) {
  if (s.isBox()) {
    // Each world extent sums the absolute reach of the three box axes. A box with half extents 1
    // turned 45 degrees about z reaches about 1.414 in x and y.
    const glm::vec3 e{std::abs(s.axes[0].x) * s.halfExtents.x +
                          std::abs(s.axes[1].x) * s.halfExtents.y +
                          std::abs(s.axes[2].x) * s.halfExtents.z,
                      std::abs(s.axes[0].y) * s.halfExtents.x +
                          std::abs(s.axes[1].y) * s.halfExtents.y +
                          std::abs(s.axes[2].y) * s.halfExtents.z,
                      std::abs(s.axes[0].z) * s.halfExtents.x +
                          std::abs(s.axes[1].z) * s.halfExtents.y +
                          std::abs(s.axes[2].z) * s.halfExtents.z};
    return {s.p0 - e, s.p0 + e};
  }
  const glm::vec3 r{s.radius};
  return {glm::min(s.p0, s.p1) - r, glm::max(s.p0, s.p1) + r};
}

bool overlaps(const WorldShape &a, const WorldShape &b) {
  const bool ab = a.isBox(), bb = b.isBox();
  if (ab && bb)
    return boxBox(a, b);
  if (ab)
    return capsuleBox(b, a);
  if (bb)
    return capsuleBox(a, b);
  const float r = a.radius + b.radius;
  return segmentSegmentDistanceSq(a.p0, a.p1, b.p0, b.p1) <= r * r;
}

glm::vec3 closestPoint(const WorldShape &s, glm::vec3 p) {
  if (s.isBox()) {
    const glm::vec3 local = glm::transpose(s.axes) * (p - s.p0);
    return s.p0 + s.axes * glm::clamp(local, -s.halfExtents, s.halfExtents);
  }
  const glm::vec3 c = closestOnSegment(s.p0, s.p1, p);
  const glm::vec3 d = p - c;
  const float len = glm::length(d);
  // This also covers a point on the segment itself, where len is zero and the division would fail.
  return len <= s.radius ? p : c + d * (s.radius / len);
}

namespace {

// Ray against a sphere; t of the first entry, false when missed or started
// inside.
bool raySphere(glm::vec3 o, glm::vec3 dir, glm::vec3 c, float r, float &t) {
  const glm::vec3 m = o - c;
  const float b = glm::dot(m, dir);
  const float cc = glm::dot(m, m) - r * r;
  if (cc <= 0.0f)
    return false;
  // From outside the sphere, a ray heading away from the centre cannot enter it.
  if (b > 0.0f)
    return false;
  const float disc = b * b - cc;
  if (disc < 0.0f)
    return false;
  t = -b - std::sqrt(disc);
  return true;
}

} // namespace

bool raycastShape(const WorldShape &s, glm::vec3 o, glm::vec3 dir,
                  float maxDistance, float &distance, glm::vec3 &normal) {
  if (s.isBox()) {
    const glm::mat3 toLocal = glm::transpose(s.axes);
    const glm::vec3 lo = toLocal * (o - s.p0), ld = toLocal * dir;
    float tMin = 0.0f, tMax = maxDistance;
    int axis = -1;
    float sign = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
      // Faces count as inside, so a ray starting exactly on one reports no hit.
      if (std::abs(lo[i]) > s.halfExtents[i])
        inside = false;
      // A ray parallel to this pair of faces either misses outright or is not limited by them.
      if (std::abs(ld[i]) < 1e-12f) {
        if (std::abs(lo[i]) > s.halfExtents[i])
          return false;
        continue;
      }
      float t1 = (-s.halfExtents[i] - lo[i]) / ld[i];
      float t2 = (s.halfExtents[i] - lo[i]) / ld[i];
      float faceSign = -1.0f;
      if (t1 > t2) {
        std::swap(t1, t2);
        faceSign = 1.0f;
      }
      // The last slab entered gives the hit face. With half extents 1, a local origin (-3,0,0) and
      // direction (1,0,0), x yields t1 = 2 and t2 = 4, so the distance is 2 and the normal is the
      // negative x axis.
      if (t1 > tMin) {
        tMin = t1;
        axis = i;
        sign = faceSign;
      }
      tMax = std::min(tMax, t2);
      if (tMin > tMax)
        return false;
    }
    if (inside || axis < 0)
      return false;
    distance = tMin;
    normal = s.axes[axis] * sign;
    return true;
  }
  // Capsule: the infinite cylinder clipped to the segment, then the end
  // spheres.
  float best = std::numeric_limits<float>::max();
  glm::vec3 bestNormal{0.0f};
  const glm::vec3 axisV = s.p1 - s.p0;
  const float axisLen2 = glm::dot(axisV, axisV);
  {
    // Started inside?
    const glm::vec3 c = closestOnSegment(s.p0, s.p1, o);
    if (glm::dot(o - c, o - c) <= s.radius * s.radius)
      return false;
  }
  if (axisLen2 > 0.0f) {
    const glm::vec3 m = o - s.p0;
    const float md = glm::dot(m, axisV), nd = glm::dot(dir, axisV);
    const float a = axisLen2 - nd * nd;
    const float k = glm::dot(m, m) - s.radius * s.radius;
    const float c = axisLen2 * k - md * md;
    // The terms are multiplied by axisLen2 so the axis need not be normalised. They solve a t^2 +
    // 2bt + c = 0, which relies on dir being a unit vector.
    const float b = axisLen2 * glm::dot(m, dir) - nd * md;
    if (std::abs(a) > 1e-12f) {
      const float disc = b * b - a * c;
      if (disc >= 0.0f) {
        // The smaller root is the entry. For a capsule from (0,0,0) to (0,2,0) with radius 0.5, a
        // ray from (-3,1,0) along x has a = 4, b = -12, c = 35, so t = (12 - 2) / 4 = 2.5.
        const float t = (-b - std::sqrt(disc)) / a;
        const float along = md + t * nd;
        // The value along is scaled by the axis length, so its upper limit is axisLen2, not 1.
        // Hits beyond the ends are left to the spheres.
        if (t >= 0.0f && along >= 0.0f && along <= axisLen2) {
          best = t;
          const glm::vec3 hit = o + dir * t;
          bestNormal = glm::normalize(hit - closestOnSegment(s.p0, s.p1, hit));
        }
      }
    }
  }
  // Both ends are tried, since a ray may meet either cap first; for a sphere they coincide and the
  // second changes nothing.
  for (glm::vec3 end : {s.p0, s.p1}) {
    float t;
    if (raySphere(o, dir, end, s.radius, t) && t < best) {
      best = t;
      bestNormal = glm::normalize(o + dir * t - end);
    }
  }
  if (best > maxDistance)
    return false;
  distance = best;
  normal = bestNormal;
  return true;
}

} // namespace pf
