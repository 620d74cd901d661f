#pragma once
// JumperTrigger: a jump pad. Every character collider that enters it launches its character
// (AllyJumping on the collider's parent); the pad's sound plays once, for the first one.
#include "platform/scene/Component.h"

class JumperTrigger : public pf::Component {
public:
  bool triggered = false;  // the pad has played its sound

  void onTriggerEnter(pf::Collider& other) override;
};
