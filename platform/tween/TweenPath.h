#pragma once
// A path through points, walked at constant speed: the curve is sampled `resolution` times per
// segment into an arc-length table so an eased fraction maps to a distance along it.
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace pf {

enum class PathType : uint8_t {
  Linear,      // straight segments between the points
  CatmullRom,  // a smooth curve through every point
  // Segments of three points each: two control points, then the point the segment ends on.
  // A point count that is not a multiple of three falls back to CatmullRom (logged).
  CubicBezier,
};

class TweenPath {
public:
  // points[0] is where the walk starts (the mover's position when its tween starts).
  void build(std::vector<glm::vec3> points, PathType type, int resolution);
  // Position at fraction f of the length (clamped to [0, 1]); 0 and 1 give the first and last
  // point exactly.
  glm::vec3 at(float f) const;
  float length() const { return total_; }
  const std::vector<glm::vec3>& points() const { return points_; }

private:
  glm::vec3 segmentPoint(size_t seg, float u) const;
  size_t segmentCount() const;

  std::vector<glm::vec3> points_;
  PathType type_ = PathType::Linear;
  struct Sample {
    float distance;  // from the start of the path
    uint32_t segment;
    float u;         // curve parameter within the segment
  };
  std::vector<Sample> table_;
  float total_ = 0.0f;
};

}  // namespace pf
