/*
 * Replaces its own object with an instance of CharTemplate during awake. The placeholder goes even
 * without a template, leaving only a warning.
 */
#include "crowd/CharacterGenaral.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

void CharacterGenaral::awake() {
  pf::GameObject& self = gameObject();
  if (CharTemplate) {
    pf::Transform* parent = self.transform().parent();
    // Parent, position and rotation are handed over; the placeholder's scale is not.
    pf::instantiate(scene(), *CharTemplate.resolved,
                    {.parent = parent ? &parent->gameObject() : nullptr,
                     .position = self.transform().position(),
                     .rotation = pf::Transform::fromEulerDegrees(self.transform().eulerAngles())});
  } else {
    pf::log::warn("CharacterGenaral {}: no character template '{}'", self.name, CharTemplate.path);
  }
  scene().destroy(self);
}
