/*
 * Spins its object by adding a small turn to its local rotation in each update.
 */
#include "crowd/PropellerHat.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

#include <glm/gtc/quaternion.hpp>

void PropellerHat::update() {
  pf::Transform& t = gameObject().transform();
  // Normalizing stops rounding error from building up over many products.
  t.localRotation = glm::normalize(t.localRotation * glm::angleAxis(glm::radians(kDegreesPerFrame), glm::vec3(0, 1, 0)));
}
