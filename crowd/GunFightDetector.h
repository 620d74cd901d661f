#pragma once
// GunFightDetector: the detection trigger of a track enemy (a child of the enemy). The first
// character collider to enter it makes the enemy charge: it turns to face the character and
// runs to where the character was, over 2 s; its deadly collider does the rest. Once only.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

namespace pf {
class Animator;
}

class GunFightDetector : public pf::Component {
public:
  static constexpr float kChargeSec = 2.0f;

  pf::Ref<pf::Animator> animator;  // the enemy's; scene-set

  bool charged() const { return charged_; }
  void onTriggerEnter(pf::Collider& other) override;

private:
  bool charged_ = false;
};
