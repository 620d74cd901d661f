#pragma once
// BossAnimation: on the boss's model, next to its animator. The attack clips send "Hit" (with
// an integer, the hand) at the moment the blow lands; this turns it into the blow and a punch
// sound.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <vector>

namespace pf {
class Animator;
class ParticleSystem;
}  // namespace pf
class BossController;

class BossAnimation : public pf::Component {
public:
  pf::Ref<pf::Animator> animator;         // found on the first frame
  pf::Ref<BossController> bossController;  // found among the parents on the first frame
  std::vector<pf::Ref<pf::ParticleSystem>> hitFxs;  // authored, not played

  void Hit(int isRight);
  bool onAnimationEvent(const std::string& method) override;
  void awake() override;
};
