/*
 * Hides the listed meshes, puts an unrotated splash where the character stands and schedules both
 * objects for removal. Without a template the character is still removed, after a warning.
 */
#include "crowd/CharactersDeathFX.h"

#include "crowd/ThemeColours.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

pf::GameObject* CharactersDeathFX::DisplayDeathFX(int charType) {
  for (pf::ObjectRef r : mesh)
    if (pf::GameObject* m = scene().get(r)) m->setActive(false);
  pf::GameObject* fx = nullptr;
  if (deathFXTemplate) {
    fx = &pf::instantiate(scene(), *deathFXTemplate.resolved,
                          {.position = transform().position(), .rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    fx->transform().localScale = glm::vec3(fxScale);
    // Colours are applied before the effects are started.
    if (charType == kAllyOrNeutral) themeColours::paintAllySplash(scene(), *fx);
    themeColours::playEffects(*fx);
    scene().destroy(*fx, kLingerSec);
  } else {
    pf::log::warn("CharactersDeathFX {}: no death effect template", gameObject().name);
  }
  // The caller's pointer to the splash is good only until its delayed removal.
  scene().destroy(gameObject(), kLingerSec);
  return fx;
}
