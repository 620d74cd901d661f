#pragma once
// CharacterGenaral: a placeholder in a track module that puts a character template where it
// stands. When created it instantiates CharTemplate beside itself (same parent, same world
// pose) and removes itself, so a module's authored layout decides where neutrals stand.
#include "platform/scene/Component.h"
#include "platform/template/TemplateRef.h"

class CharacterGenaral : public pf::Component {
public:
  pf::TemplateRef CharTemplate;  // scene-set

  void awake() override;
};
