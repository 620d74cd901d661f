#pragma once
// TriggerBloodFX: on a body part that splashes when it hits something tagged "BloodCollision"
// (the boss thrown in the end battle). At most one splash per 2 s.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/template/TemplateRef.h"

#include <vector>

namespace pf {
class MeshRenderer;
}

class TriggerBloodFX : public pf::Component {
public:
  static constexpr float kCooldownSec = 2.0f;
  static constexpr float kLingerSec = 4.0f;

  pf::TemplateRef bloodFxTemplate;              // scene-set
  std::vector<pf::ObjectRef> subDeathFX;        // the recoloured decal parts of the last splash
  bool canPlay = true;

  void onCollisionEnter(const pf::Collision& collision) override;
};
