#pragma once
// Procedural unit meshes, built once per kind. Every mesh fits its natural extent
// (MeshRenderer::naturalExtent) centred on the origin; triangles wind counter-clockwise seen
// from outside (right-handed), normals point out.
#include "platform/render/MeshRenderer.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace pf {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

// Box: flat faces. Sphere, capsule: smooth. Cylinder, cone: smooth sides, flat caps.
// Plane: x/z square facing +y. Quad: x/y square facing -z. Named falls back to a box.
MeshData buildPrimitive(MeshKind kind);

}  // namespace pf
