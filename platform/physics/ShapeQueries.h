#pragma once
// Exact overlap, distance and ray tests between the world-space shapes of
// colliders, on glm. Spheres are capsules with a zero-length segment, so three
// kinds cover every pair. These run for every candidate pair the trigger trees
// report, so they avoid allocation and branches on anything but the shape kind.
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace pf {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  bool overlaps(const Aabb &o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y &&
           o.min.y <= max.y && min.z <= o.max.z && o.min.z <= max.z;
  }
};

struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  glm::vec3 p0{
      0.0f}; // capsule segment ends (equal for a sphere); box centre in p0
  glm::vec3 p1{0.0f};
  float radius = 0.0f;         // sphere and capsule
  glm::vec3 halfExtents{0.0f}; // box
  glm::mat3 axes{1.0f};        // box: its local axes in world space (columns)
  bool isBox() const { return kind == ShapeKind::Box; }
};

Aabb boundsOf(const WorldShape &s);
// True when the two closed shapes share a point (touching counts).
bool overlaps(const WorldShape &a, const WorldShape &b);
// The point of the solid shape closest to p (p itself when inside).
glm::vec3 closestPoint(const WorldShape &s, glm::vec3 p);
// Ray from origin along unit dir: the first entry distance in [0, maxDistance]
// and the surface normal there. A ray starting inside a shape reports no hit,
// as the engine's raycasts do.
bool raycastShape(const WorldShape &s, glm::vec3 origin, glm::vec3 dir,
                  float maxDistance, float &distance, glm::vec3 &normal);

// Building blocks, exposed for tests.
float segmentSegmentDistanceSq(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0,
                               glm::vec3 q1);
// Squared distance from segment to an axis-aligned box centred at the origin.
float segmentBoxDistanceSq(glm::vec3 q0, glm::vec3 q1, glm::vec3 halfExtents);

} // namespace pf
