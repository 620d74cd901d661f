#include "platform/render/Primitives.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace pf {

namespace {

// Characters are a few dozen pixels tall and a thousand of them may be on screen: 16 segments
// and 5 rings per hemisphere (~350 triangles a capsule) look round without costing a phone's
// vertex budget.
constexpr int kSegments = 16;  // around the axis
constexpr int kRings = 5;      // per hemisphere

uint16_t addVertex(MeshData& m, glm::vec3 p, glm::vec3 n) {
  m.vertices.push_back({p, n});
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// Quad a-b-c-d given counter-clockwise seen from outside.
void addQuad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

MeshData box() {
  MeshData m;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face, chosen so u x v = n (counter-clockwise from outside).
    glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 v = glm::cross(n, u);
    u = glm::cross(v, n);
    const glm::vec3 c = n * 0.5f;
    uint16_t a = addVertex(m, c - u * 0.5f - v * 0.5f, n);
    uint16_t b = addVertex(m, c + u * 0.5f - v * 0.5f, n);
    uint16_t cc = addVertex(m, c + u * 0.5f + v * 0.5f, n);
    uint16_t d = addVertex(m, c - u * 0.5f + v * 0.5f, n);
    addQuad(m, a, b, cc, d);
  }
  return m;
}

// A surface of revolution about y from a profile of (radius, y, normal-in-profile) points,
// listed bottom to top. Consecutive rings are stitched.
struct ProfilePoint {
  float radius, y;
  glm::vec2 normal;  // (outward, up)
};

void revolve(MeshData& m, const std::vector<ProfilePoint>& profile) {
  const uint16_t base = static_cast<uint16_t>(m.vertices.size());
  for (const ProfilePoint& p : profile)
    for (int s = 0; s <= kSegments; ++s) {
      const float a = glm::two_pi<float>() * s / kSegments;
      const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
      addVertex(m, dir * p.radius + glm::vec3(0, p.y, 0),
                glm::normalize(dir * p.normal.x + glm::vec3(0, p.normal.y, 0)));
    }
  const int row = kSegments + 1;
  for (size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < kSegments; ++s) {
      auto at = [&](size_t rr, int ss) { return static_cast<uint16_t>(base + rr * row + ss); };
      // Angle grows from +x towards +z, so (s, r) -> (s, r+1) -> (s+1, r+1) is counter-clockwise
      // seen from outside.
      addQuad(m, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    }
}

void disc(MeshData& m, float y, float radius, bool up) {
  const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
  const uint16_t centre = addVertex(m, {0, y, 0}, n);
  const uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int s = 0; s <= kSegments; ++s) {
    const float a = glm::two_pi<float>() * s / kSegments;
    addVertex(m, {std::cos(a) * radius, y, std::sin(a) * radius}, n);
  }
  for (int s = 0; s < kSegments; ++s) {
    const uint16_t a = static_cast<uint16_t>(first + s), b = static_cast<uint16_t>(first + s + 1);
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

// Sphere or capsule: two hemispheres of radius 0.5, their centres `halfStraight` above and
// below the origin.
MeshData roundBody(float halfStraight) {
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= kRings; ++i) {  // bottom hemisphere, pole to equator
    const float t = -glm::half_pi<float>() + glm::half_pi<float>() * i / kRings;
    profile.push_back({0.5f * std::cos(t), -halfStraight + 0.5f * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  for (int i = 0; i <= kRings; ++i) {  // top hemisphere, equator to pole
    const float t = glm::half_pi<float>() * i / kRings;
    profile.push_back({0.5f * std::cos(t), halfStraight + 0.5f * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  MeshData m;
  revolve(m, profile);
  return m;
}

MeshData cylinder() {
  MeshData m;
  revolve(m, {{0.5f, -0.5f, {1, 0}}, {0.5f, 0.5f, {1, 0}}});
  disc(m, 0.5f, 0.5f, true);
  disc(m, -0.5f, 0.5f, false);
  return m;
}

MeshData cone() {
  MeshData m;
  // Slope normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised.
  const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
  revolve(m, {{0.5f, -0.5f, n}, {0.0f, 0.5f, n}});
  disc(m, -0.5f, 0.5f, false);
  return m;
}

MeshData plane() {
  MeshData m;
  const glm::vec3 n(0, 1, 0);
  uint16_t a = addVertex(m, {-0.5f, 0, -0.5f}, n), b = addVertex(m, {-0.5f, 0, 0.5f}, n),
           c = addVertex(m, {0.5f, 0, 0.5f}, n), d = addVertex(m, {0.5f, 0, -0.5f}, n);
  addQuad(m, a, b, c, d);
  return m;
}

MeshData quad() {
  MeshData m;
  const glm::vec3 n(0, 0, -1);
  uint16_t a = addVertex(m, {-0.5f, -0.5f, 0}, n), b = addVertex(m, {-0.5f, 0.5f, 0}, n),
           c = addVertex(m, {0.5f, 0.5f, 0}, n), d = addVertex(m, {0.5f, -0.5f, 0}, n);
  addQuad(m, a, b, c, d);
  return m;
}

}  // namespace

MeshData buildPrimitive(MeshKind kind) {
  switch (kind) {
    case MeshKind::Sphere: return roundBody(0.0f);
    case MeshKind::Capsule: return roundBody(0.5f);
    case MeshKind::Cylinder: return cylinder();
    case MeshKind::Cone: return cone();
    case MeshKind::Plane: return plane();
    case MeshKind::Quad: return quad();
    case MeshKind::Box:
    case MeshKind::Named: break;
  }
  return box();
}

}  // namespace pf
