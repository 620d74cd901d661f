#include "platform/render/MeshRenderer.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <unordered_map>

namespace pf {

namespace {

// Scene -> its active renderers. Entries are removed by onDisable or the destructor, so a
// scene that is freed leaves no pointers behind.
std::unordered_map<const Scene*, std::vector<MeshRenderer*>>& registry() {
  static std::unordered_map<const Scene*, std::vector<MeshRenderer*>> r;
  return r;
}

constexpr const char* kNames[kMeshKindCount] = {"Box",  "Sphere", "Capsule", "Cylinder",
                                                "Cone", "Plane",  "Quad",    "Named"};

}  // namespace

const char* meshKindName(MeshKind kind) { return kNames[static_cast<int>(kind)]; }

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

void MeshRenderer::setSharedMaterial(const std::string& name) {
  material = &MaterialLibrary::global().get(name);
}

glm::vec3 MeshRenderer::naturalExtent(MeshKind kind) {
  switch (kind) {
    case MeshKind::Capsule: return {1.0f, 2.0f, 1.0f};
    case MeshKind::Plane: return {1.0f, 1.0f, 1.0f};  // flat: y scale only thickens normals
    default: return {1.0f, 1.0f, 1.0f};
  }
}

glm::mat4 MeshRenderer::modelMatrix() const {
  glm::vec3 stretch = size / naturalExtent(mesh);
  if (mesh == MeshKind::Plane) stretch.y = 1.0f;
  if (mesh == MeshKind::Quad) stretch.z = 1.0f;
  glm::mat4 m = gameObject().transform().localToWorld();
  m = glm::translate(m, offset);
  return glm::scale(m, stretch);
}

const std::vector<MeshRenderer*>& MeshRenderer::activeIn(const Scene& scene) {
  return registry()[&scene];
}

void MeshRenderer::onEnable() {
  if (registeredIn_) return;
  registeredIn_ = &scene();
  auto& list = registry()[registeredIn_];
  registryIndex_ = list.size();
  list.push_back(this);
}

void MeshRenderer::onDisable() { unregister(); }

MeshRenderer::~MeshRenderer() { unregister(); }

void MeshRenderer::unregister() {
  if (!registeredIn_) return;
  auto it = registry().find(registeredIn_);
  if (it != registry().end()) {
    auto& list = it->second;
    // Swap-remove keeps removal O(1); the moved renderer learns its new index.
    if (registryIndex_ < list.size() && list[registryIndex_] == this) {
      list[registryIndex_] = list.back();
      list[registryIndex_]->registryIndex_ = registryIndex_;
      list.pop_back();
    }
    if (list.empty()) registry().erase(it);
  }
  registeredIn_ = nullptr;
}

}  // namespace pf
