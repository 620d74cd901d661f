#pragma once
// The scene's sun and its sky. The game turns the light's object (the menu sets Euler
// (55, -60, 0)); light travels along the object's +z. The environment holds the backdrop
// colours and the distance fog that fades the far track into the horizon.
#include "platform/render/SceneRegistry.h"
#include "platform/scene/Component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace pf {

class DirectionalLight : public Component {
public:
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 0.75f;  // with the ambient below, a sunlit white face stays below 1

  // World direction the light travels in (unit).
  glm::vec3 direction() const;

  // The light the renderer uses (scenes have one; with several, the last one enabled).
  static DirectionalLight* mainIn(const Scene& scene);

  void onEnable() override { entry_.add(this, scene()); }
  void onDisable() override { entry_.remove(); }
  SceneRegistry<DirectionalLight>::Entry& registryEntry() { return entry_; }

private:
  SceneRegistry<DirectionalLight>::Entry entry_;
};

class RenderEnvironment : public Component {
public:
  glm::vec4 skyTop{0.36f, 0.66f, 0.96f, 1.0f};      // top of the screen
  glm::vec4 skyHorizon{0.80f, 0.90f, 0.98f, 1.0f};  // horizon, and the fog colour
  glm::vec3 ambient{0.42f, 0.44f, 0.50f};           // added to every lit surface
  float fogStartDistance = 40.0f;                   // world units from the camera
  float fogEndDistance = 140.0f;                    // fully fogged (and not drawn) beyond this
  float shadowGroundY = 0.0f;                       // height the shadow blobs lie at

  static RenderEnvironment* mainIn(const Scene& scene);

  void onEnable() override { entry_.add(this, scene()); }
  void onDisable() override { entry_.remove(); }
  SceneRegistry<RenderEnvironment>::Entry& registryEntry() { return entry_; }

private:
  SceneRegistry<RenderEnvironment>::Entry entry_;
};

// Light and sky of one frame, resolved from the scene (defaults when it has neither).
struct FrameLighting {
  glm::vec3 lightDir{0.3f, -0.8f, 0.5f};  // unit, direction light travels
  glm::vec3 lightColor{0.75f};
  glm::vec3 ambient{0.42f, 0.44f, 0.50f};
  glm::vec4 skyTop{0.36f, 0.66f, 0.96f, 1.0f};
  glm::vec4 skyHorizon{0.80f, 0.90f, 0.98f, 1.0f};
  float fogStartDistance = 40.0f;
  float fogEndDistance = 140.0f;
  float shadowGroundY = 0.0f;

  static FrameLighting resolve(const Scene& scene);
};

}  // namespace pf
