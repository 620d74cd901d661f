#pragma once
// CharactersDeathFX: makes a character's death visible. The meshes vanish at once, a splash
// effect takes their place (in the themed colours for the player's side), and the effect and
// the character's object are removed 4 s later.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/template/TemplateRef.h"

#include <vector>

class CharactersDeathFX : public pf::Component {
public:
  static constexpr int kAllyOrNeutral = 0;  // themed colours
  static constexpr int kEnemy = 1;          // the template's own colours
  static constexpr float kLingerSec = 4.0f;

  pf::TemplateRef deathFXTemplate;  // scene-set
  float fxScale = 1.0f;
  std::vector<pf::ObjectRef> mesh;  // hidden at death

  // Returns the splash instance (null without a template) so callers and tests can inspect it.
  pf::GameObject* DisplayDeathFX(int charType);
};
