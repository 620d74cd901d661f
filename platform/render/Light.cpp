/*
 * Turns a scene's sun and environment components into one FrameLighting value holding plain
 * copies, so later changes to the components show only after another resolve.
 */
#include "platform/render/Light.h"

#include "platform/scene/GameObject.h"

#include <glm/geometric.hpp>

namespace pf {

glm::vec3 DirectionalLight::direction() const {
  return glm::normalize(gameObject().transform().forward());
}

DirectionalLight* DirectionalLight::mainIn(const Scene& scene) {
  auto& list = SceneRegistry<DirectionalLight>::activeIn(scene);
  return list.empty() ? nullptr : list.back();
}

RenderEnvironment* RenderEnvironment::mainIn(const Scene& scene) {
  auto& list = SceneRegistry<RenderEnvironment>::activeIn(scene);
  return list.empty() ? nullptr : list.back();
}

FrameLighting FrameLighting::resolve(const Scene& scene) {
  FrameLighting f;
  // Sun and environment are looked up separately: a scene with only a sun keeps the default
  // ambient, sky and fog.
  if (auto* light = DirectionalLight::mainIn(scene)) {
    f.lightDir = light->direction();
    // With the component's default colour and intensity this gives (0.75, 0.7275, 0.69).
    f.lightColor = light->color * light->intensity;
  }
  if (auto* env = RenderEnvironment::mainIn(scene)) {
    f.ambient = env->ambient;
    f.skyTop = env->skyTop;
    f.skyHorizon = env->skyHorizon;
    f.fogStartDistance = env->fogStartDistance;
    f.fogEndDistance = env->fogEndDistance;
    f.shadowGroundY = env->shadowGroundY;
  }
  return f;
}

}  // namespace pf
