#pragma once
// Draws one procedural primitive (or a named mesh) at its object's world pose.
//
// The primitive is centred on the object plus `offset` and stretched so its bounding box is
// `size` (local units, before the object's own scale). A capsule of size (0.5, 1, 0.5) is a
// 1-unit-tall character body with round ends; a plane lies in x/z facing +y; a quad stands in
// x/y facing -z (towards a camera behind the crowd).
//
// Active renderers register themselves per scene while enabled and active in the hierarchy,
// so the render list finds them without walking the tree each frame.
#include "platform/render/Material.h"
#include "platform/render/SceneRegistry.h"
#include "platform/scene/Component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Saw: a toothed disc facing z. Blade: an axe blade facing z, its edge down. Spikes: a bed of
// spikes on a plate, tips up.
enum class MeshKind : uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Saw, Blade, Spikes, Named };
inline constexpr int kMeshKindCount = 11;
// Levels of detail of the round meshes: 0 full, then coarser for what is small on screen.
inline constexpr int kMeshLodCount = 4;

const char* meshKindName(MeshKind kind);
// Parses "Box", "Sphere", ... (case-sensitive); false for an unknown name.
bool parseMeshKind(const std::string& text, MeshKind& out);

class MeshRenderer : public Component {
public:
  MeshKind mesh = MeshKind::Box;
  std::string meshName;               // used when mesh == Named (drawn as a box until loaded)
  glm::vec3 size{1.0f};               // bounding box of the primitive, local units
  glm::vec3 offset{0.0f};             // primitive centre relative to the object
  Material* material = nullptr;       // shared; null draws the default white material
  bool castShadow = false;            // soft round blob on the ground under the object
  float shadowRadius = 0.0f;          // blob radius; 0 takes half the larger of size.x, size.z
  bool shadowOnly = false;            // draws only its blob (a character's shadow), no mesh
  bool visible = true;                // hidden renderers stay registered but draw nothing

  // Instance colour: overrides the shared material's colour for this renderer only.
  void setColor(glm::vec4 rgba) { colorOverride_ = rgba; }
  void clearColor() { colorOverride_.reset(); }
  bool hasColorOverride() const { return colorOverride_.has_value(); }
  // The colour this renderer draws with now.
  glm::vec4 color() const;

  // Points the renderer at the named shared material of the global library.
  void setSharedMaterial(const std::string& name);

  // World matrix of the unit primitive: object pose * offset * stretch to `size`.
  glm::mat4 modelMatrix() const;
  // The same, from the object's world matrix cached for a pass (Transform::newWorldPass).
  glm::mat4 modelMatrix(uint32_t worldPass) const;
  // Natural bounding box of each unit mesh (a capsule is twice as tall as wide).
  static glm::vec3 naturalExtent(MeshKind kind) {
    return kind == MeshKind::Capsule ? glm::vec3(1.0f, 2.0f, 1.0f) : glm::vec3(1.0f);
  }

  // Renderers of that scene that are enabled and active in the hierarchy, in no fixed order.
  // The list is valid until the next component is enabled, disabled or destroyed.
  static const std::vector<MeshRenderer*>& activeIn(const Scene& scene);

  void onEnable() override;
  void onDisable() override;
  SceneRegistry<MeshRenderer>::Entry& registryEntry() { return entry_; }

private:
  friend class RenderList;
  std::optional<glm::vec4> colorOverride_;
  mutable uint32_t batchHint_ = UINT32_MAX;  // the render list's batch of this renderer last frame
  SceneRegistry<MeshRenderer>::Entry entry_;
};

}  // namespace pf
