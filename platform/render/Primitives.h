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
// lod 0 is the full mesh; the round kinds (hasMeshLods) have coarser ones up to
// kMeshLodCount - 1 for what is small on screen; the other kinds are the same at every level.
MeshData buildPrimitive(MeshKind kind, int lod = 0);
bool hasMeshLods(MeshKind kind);

}  // namespace pf
