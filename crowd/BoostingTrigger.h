#pragma once
// BoostingTrigger: a boost pad. Every crowd member that crosses it starts the crowd's boost
// again, so the boost counts from the last member's crossing.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class BoostingTrigger : public pf::Component {
public:
  pf::ObjectRef grapFX;  // shown when the pad is taken

  void onTriggerEnter(pf::Collider& other) override;
};
