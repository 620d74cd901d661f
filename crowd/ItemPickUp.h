#pragma once
// ItemPickUp: a key, surprise gift, coin or sword lying on the track. The first character whose
// standard collider touches it takes it (a crowd member, or a neutral standing on it): the
// pickup hides at once, pays out through the player's stats, and its object goes a second
// later. A sword pays nothing and stays, hidden.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

namespace pf {
class ParticleSystem;
}

enum class ItemType : int { Key = 0, Gift = 1, Coin = 2, Sword = 3 };

class ItemPickUp : public pf::Component {
public:
  static constexpr float REMOVE_DELAY_SEC = 1.0f;

  pf::ObjectRef glow;  // hidden when taken
  pf::ObjectRef mesh;  // hidden when taken
  pf::Ref<pf::ParticleSystem> key_GrabEffect;  // may be absent
  ItemType itemType = ItemType::Key;
  bool hasEnter = false;

  void onTriggerEnter(pf::Collider& other) override;

private:
  void payOut();
};
