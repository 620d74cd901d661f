#pragma once
// UiForAndroid: the HUD helper that makes room for the top banner. Three seconds after the
// game opens it asks the facade for a standard banner at the top; while a top banner is on
// screen, every HUD element anchored to the top of `hud` moves down by the banner's height.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class UiForAndroid : public pf::Component {
public:
  pf::ObjectRef hud;  // the panel whose top-anchored children make room
  static constexpr float BANNER_DELAY_SEC = 3.0f;

  // Canvas units the top-anchored elements are moved down by now.
  float appliedInset() const { return applied_; }

  uint32_t ticks() const override { return pf::TickLateUpdate; }
  void start() override;
  void lateUpdate() override;

private:
  float applied_ = 0.0f;
};
