#pragma once
// BonusFinalTrigger: the volume at the entry of the final bonus area. The first crowd member
// to enter switches it off and starts the bonus stage on the FinalBonusCtr above it.
#include "platform/scene/Component.h"

class BonusFinalTrigger : public pf::Component {
public:
  void onTriggerEnter(pf::Collider& other) override;

private:
  // Several members may enter in the same physics step, before the volume is off.
  bool fired_ = false;
};
