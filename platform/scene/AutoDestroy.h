#pragma once
// Destroys its object a fixed time after it wakes up: one-shot effects (death splats,
// debris) clean themselves up instead of piling up along the track.
#include "platform/scene/Component.h"

namespace pf {

class AutoDestroy : public Component {
public:
  float delay = 2.0f;  // scaled seconds after awake
  void awake() override;
};

}  // namespace pf
