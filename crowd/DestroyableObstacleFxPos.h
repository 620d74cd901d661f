#pragma once
// DestroyableObstacleFxPos: on a destroyable obstacle's root, the points where explosions
// appear when a boosting crowd smashes it (one explosion per marker).
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <vector>

class DestroyableObstacleFxPos : public pf::Component {
public:
  std::vector<pf::ObjectRef> destructionFxPos;
};
