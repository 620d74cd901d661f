#pragma once
// AllyJumping: the arc of a character thrown by a jump pad. The height is absolute (from y = 0)
// while x and z keep moving with the crowd; the character cannot be killed by obstacles until
// it lands.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class AllyStatus;
class AllyTroopAnimator;

class AllyJumping : public pf::Component {
public:
  pf::Ref<AllyStatus> allyStatus;
  pf::Ref<AllyTroopAnimator> selfAnimator;
  bool isJumping = false;
  float jumpingTime = 0.0f;       // s since the take-off
  float startJumpingSpeed = 0.0f;  // units/s upwards at take-off; scene-set

  // Called by the jump pad. A new jump restarts the arc from the ground.
  void StartJumping();
  // Height of the arc after t seconds.
  float heightAt(float t) const;

  uint32_t ticks() const override { return pf::TickUpdate; }
  void update() override;
};
