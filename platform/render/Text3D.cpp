/*
 * Registers text with its scene while enabled, and sizes its unit square before the object's
 * transform applies: size 2 and aspect 3 give 6 by 2.
 */
#include "platform/render/Text3D.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

namespace pf {

glm::mat4 Text3D::quadMatrix(float aspect) const {
  return glm::scale(transform().localToWorld(), glm::vec3(size * aspect, size, 1.0f));
}

const std::vector<Text3D*>& Text3D::activeIn(const Scene& scene) { return SceneRegistry<Text3D>::activeIn(scene); }

void Text3D::onEnable() { entry_.add(this, scene()); }
void Text3D::onDisable() { entry_.remove(); }

}  // namespace pf
