#pragma once
// ChestBonusController: the final bonus's chest. ChestDestroy bursts it: the burst effect and
// the coins appear, loose bodies near the chest are blown up and away, the chest goes.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <vector>

namespace pf {
class Rigidbody;
}

class ChestBonusController : public pf::Component {
public:
  static constexpr float GATHER_RADIUS = 4.0f;
  static constexpr float EXPLOSION_FORCE = 1200.0f;
  static constexpr float EXPLOSION_RADIUS = 5.0f;
  static constexpr float EXPLOSION_UPWARD = 20.0f;

  pf::ObjectRef chestExplosion;  // shown at the burst
  pf::Ref<pf::Rigidbody> rigidBody;  // found on the first frame
  std::vector<pf::ObjectRef> coins;  // hidden until the burst

  void ChestDestroy();
  void DisableHead() {}

  void start() override;
};
