#pragma once
// PropellerHat: the spinning part of an outfit model (the propeller cap); it turns 5 degrees
// about its own vertical axis every frame.
#include "platform/scene/Component.h"

class PropellerHat : public pf::Component {
public:
  static constexpr float kDegreesPerFrame = 5.0f;
  uint32_t ticks() const override { return pf::TickUpdate; }
  void update() override;
};
