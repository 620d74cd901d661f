#include "platform/render/Primitives.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pf {

namespace {

// Characters are a few dozen pixels tall and a thousand of them may be on screen: 16 segments
// and 5 rings per hemisphere (~350 triangles a capsule) look round near the camera; the crowd
// behind, a few pixels a part, is drawn with the coarser levels (140, 80 and 36 triangles).
struct Detail {
  int segments;  // around the axis
  int rings;     // per hemisphere
};
constexpr Detail kDetail[kMeshLodCount] = {{16, 5}, {10, 3}, {8, 2}, {6, 1}};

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

void revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  const uint16_t base = static_cast<uint16_t>(m.vertices.size());
  for (const ProfilePoint& p : profile)
    for (int s = 0; s <= segments; ++s) {
      const float a = glm::two_pi<float>() * s / segments;
      const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
      addVertex(m, dir * p.radius + glm::vec3(0, p.y, 0),
                glm::normalize(dir * p.normal.x + glm::vec3(0, p.normal.y, 0)));
    }
  const int row = segments + 1;
  for (size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      auto at = [&](size_t rr, int ss) { return static_cast<uint16_t>(base + rr * row + ss); };
      // Angle grows from +x towards +z, so (s, r) -> (s, r+1) -> (s+1, r+1) is counter-clockwise
      // seen from outside.
      addQuad(m, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    }
}

void disc(MeshData& m, float y, float radius, bool up, int segments) {
  const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
  const uint16_t centre = addVertex(m, {0, y, 0}, n);
  const uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    const float a = glm::two_pi<float>() * s / segments;
    addVertex(m, {std::cos(a) * radius, y, std::sin(a) * radius}, n);
  }
  for (int s = 0; s < segments; ++s) {
    const uint16_t a = static_cast<uint16_t>(first + s), b = static_cast<uint16_t>(first + s + 1);
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

// Sphere or capsule: two hemispheres of radius 0.5, their centres `halfStraight` above and
// below the origin.
MeshData roundBody(float halfStraight, Detail d) {
  const int rings = d.rings;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {  // bottom hemisphere, pole to equator
    const float t = -glm::half_pi<float>() + glm::half_pi<float>() * i / rings;
    profile.push_back({0.5f * std::cos(t), -halfStraight + 0.5f * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  for (int i = 0; i <= rings; ++i) {  // top hemisphere, equator to pole
    const float t = glm::half_pi<float>() * i / rings;
    profile.push_back({0.5f * std::cos(t), halfStraight + 0.5f * std::sin(t), {std::cos(t), std::sin(t)}});
  }
  MeshData m;
  revolve(m, profile, d.segments);
  return m;
}

MeshData cylinder(Detail d) {
  MeshData m;
  revolve(m, {{0.5f, -0.5f, {1, 0}}, {0.5f, 0.5f, {1, 0}}}, d.segments);
  disc(m, 0.5f, 0.5f, true, d.segments);
  disc(m, -0.5f, 0.5f, false, d.segments);
  return m;
}

MeshData cone(Detail d) {
  MeshData m;
  // Slope normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised.
  const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
  revolve(m, {{0.5f, -0.5f, n}, {0.0f, 0.5f, n}}, d.segments);
  disc(m, -0.5f, 0.5f, false, d.segments);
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

// Quad with one flat normal, wound so it faces `outward`.
void addFlatQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
  glm::vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, d);
    n = -n;
  }
  n = glm::normalize(n);
  const uint16_t i0 = addVertex(m, a, n), i1 = addVertex(m, b, n), i2 = addVertex(m, c, n), i3 = addVertex(m, d, n);
  addQuad(m, i0, i1, i2, i3);
}

void addFlatTriangle(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
  glm::vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  n = glm::normalize(n);
  m.indices.insert(m.indices.end(), {addVertex(m, a, n), addVertex(m, b, n), addVertex(m, c, n)});
}

// A flat shape in x/y (an outline that is star-shaped around `centre`, counter-clockwise seen
// from +z) extruded from z = -0.5 to +0.5, with flat sides.
MeshData extrude(const std::vector<glm::vec2>& outline, glm::vec2 centre) {
  MeshData m;
  for (float z : {0.5f, -0.5f}) {
    const glm::vec3 n(0, 0, z > 0 ? 1.0f : -1.0f);
    const uint16_t c = addVertex(m, {centre, z}, n);
    const uint16_t first = static_cast<uint16_t>(m.vertices.size());
    for (const glm::vec2& p : outline) addVertex(m, {p, z}, n);
    for (size_t i = 0; i < outline.size(); ++i) {
      const uint16_t a = static_cast<uint16_t>(first + i);
      const uint16_t b = static_cast<uint16_t>(first + (i + 1) % outline.size());
      if (z > 0)
        m.indices.insert(m.indices.end(), {c, a, b});
      else
        m.indices.insert(m.indices.end(), {c, b, a});
    }
  }
  for (size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
    const glm::vec2 d = q - p;
    const glm::vec3 out(d.y, -d.x, 0.0f);  // right of a counter-clockwise edge
    addFlatQuad(m, {p, -0.5f}, {q, -0.5f}, {q, 0.5f}, {p, 0.5f}, out);
  }
  return m;
}

// A circular saw blade facing z: 20 raked teeth around a disc with a hub.
MeshData saw() {
  constexpr int kTeeth = 20;
  std::vector<glm::vec2> outline;
  for (int t = 0; t < kTeeth; ++t) {
    const float a0 = glm::two_pi<float>() * t / kTeeth;
    const float a1 = glm::two_pi<float>() * (t + 0.75f) / kTeeth;  // the tip leans forward
    outline.push_back(glm::vec2(std::cos(a0), std::sin(a0)) * 0.38f);
    outline.push_back(glm::vec2(std::cos(a1), std::sin(a1)) * 0.5f);
  }
  return extrude(outline, {0, 0});
}

// An axe or scythe blade facing z: straight back along the top, curved edge below.
MeshData blade() {
  std::vector<glm::vec2> outline;
  constexpr int kSteps = 14;
  for (int i = 0; i <= kSteps; ++i) {  // from +x round the bottom to -x: clockwise, so reversed
    const float a = glm::pi<float>() * i / kSteps;
    outline.push_back({0.5f * std::cos(a), 0.5f - std::sin(a)});
  }
  std::reverse(outline.begin(), outline.end());
  return extrude(outline, {0, 0.2f});
}

// A bed of 4 x 4 square spikes on a thin plate; the tips point up (+y).
MeshData spikes() {
  MeshData m;
  constexpr int kRows = 4;
  constexpr float kPlateTop = -0.42f;
  const glm::vec3 lo(-0.5f, -0.5f, -0.5f), hi(0.5f, kPlateTop, 0.5f);
  const glm::vec3 centre = (lo + hi) * 0.5f;
  auto corner = [&](int i) { return glm::vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    const glm::vec3 a = corner(f[0]), b = corner(f[1]), c = corner(f[2]), d = corner(f[3]);
    addFlatQuad(m, a, b, c, d, (a + b + c + d) * 0.25f - centre);
  }
  const float cell = 1.0f / kRows;
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kRows; ++k) {
      const float x0 = -0.5f + cell * k + cell * 0.08f, x1 = -0.5f + cell * (k + 1) - cell * 0.08f;
      const float z0 = -0.5f + cell * r + cell * 0.08f, z1 = -0.5f + cell * (r + 1) - cell * 0.08f;
      const glm::vec3 tip((x0 + x1) * 0.5f, 0.5f, (z0 + z1) * 0.5f);
      const glm::vec3 base[4] = {{x0, kPlateTop, z0}, {x1, kPlateTop, z0}, {x1, kPlateTop, z1}, {x0, kPlateTop, z1}};
      const glm::vec3 mid(tip.x, kPlateTop, tip.z);
      for (int e = 0; e < 4; ++e) {
        const glm::vec3 a = base[e], b = base[(e + 1) % 4];
        addFlatTriangle(m, a, b, tip, (a + b) * 0.5f - mid);
      }
    }
  return m;
}

}  // namespace

bool hasMeshLods(MeshKind kind) {
  return kind == MeshKind::Sphere || kind == MeshKind::Capsule || kind == MeshKind::Cylinder ||
         kind == MeshKind::Cone;
}

MeshData buildPrimitive(MeshKind kind, int lod) {
  const Detail d = kDetail[std::clamp(lod, 0, kMeshLodCount - 1)];
  switch (kind) {
    case MeshKind::Sphere: return roundBody(0.0f, d);
    case MeshKind::Capsule: return roundBody(0.5f, d);
    case MeshKind::Cylinder: return cylinder(d);
    case MeshKind::Cone: return cone(d);
    case MeshKind::Plane: return plane();
    case MeshKind::Quad: return quad();
    case MeshKind::Saw: return saw();
    case MeshKind::Blade: return blade();
    case MeshKind::Spikes: return spikes();
    case MeshKind::Box:
    case MeshKind::Named: break;
  }
  return box();
}

}  // namespace pf
