/*
 * Works out what a renderer draws with: its colour, and the matrix that places a unit primitive in
 * the world. Both modelMatrix overloads share one placement step and differ only in where the
 * object's world matrix comes from. Enabling and disabling add and remove the registry entry
 * behind activeIn.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Float4.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>


namespace pf {

namespace {

// Indexed by enum value, so the order must match MeshKind.
constexpr const char* kNames[kMeshKindCount] = {"Box",  "Sphere", "Capsule", "Cylinder", "Cone",  "Plane",
                                                "Quad", "Saw",    "Blade",   "Spikes",   "Named"};

}  // namespace

const char* meshKindName(MeshKind kind) { return kNames[static_cast<int>(kind)]; }

// Leaves `out` untouched when no name matches.
bool parseMeshKind(const std::string& text, MeshKind& out) {
  for (int i = 0; i < kMeshKindCount; ++i)
    if (text == kNames[i]) {
      out = static_cast<MeshKind>(i);
      return true;
    }
  return false;
}

glm::vec4 MeshRenderer::color() const {
  if (colorOverride_) return *colorOverride_;
  return material ? material->color : glm::vec4(1.0f);
}

// A name not yet in the library gets a new opaque white material there instead of failing.
void MeshRenderer::setSharedMaterial(const std::string& name) {
  material = &MaterialLibrary::global().get(name);
}

namespace {
glm::mat4 placePrimitive(glm::mat4 m, MeshKind mesh, glm::vec3 size, glm::vec3 offset) {
  // A capsule of size (0.5, 1, 0.5) over its extent (1, 2, 1) stretches by 0.5 on each axis.
  glm::vec3 stretch = size / MeshRenderer::naturalExtent(mesh);
  // Flat meshes keep a unit thickness so a zero size on their flat axis cannot collapse the
  // normal transform.
  if (mesh == MeshKind::Plane) stretch.y = 1.0f;
  if (mesh == MeshKind::Quad) stretch.z = 1.0f;
  // glm::scale(glm::translate(m, offset), stretch), four lanes at a time in glm's order.
  const Float4 m0 = loadFloat4(m[0]), m1 = loadFloat4(m[1]), m2 = loadFloat4(m[2]);
  // Uses the columns before stretching, so the offset stays in the object's local units whatever
  // the size.
  storeFloat4(m[3], ((m0 * offset.x + m1 * offset.y) + m2 * offset.z) + loadFloat4(m[3]));
  storeFloat4(m[0], m0 * stretch.x);
  storeFloat4(m[1], m1 * stretch.y);
  storeFloat4(m[2], m2 * stretch.z);
  return m;
}
}  // namespace

glm::mat4 MeshRenderer::modelMatrix() const {
  return placePrimitive(gameObject().transform().localToWorld(), mesh, size, offset);
}

glm::mat4 MeshRenderer::modelMatrix(uint32_t worldPass) const {
  return placePrimitive(gameObject().transform().worldMatrix(worldPass), mesh, size, offset);
}

const std::vector<MeshRenderer*>& MeshRenderer::activeIn(const Scene& scene) {
  return SceneRegistry<MeshRenderer>::activeIn(scene);
}

void MeshRenderer::onEnable() { entry_.add(this, scene()); }
void MeshRenderer::onDisable() { entry_.remove(); }

}  // namespace pf
