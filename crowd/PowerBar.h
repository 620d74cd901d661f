#pragma once
// PowerBar: the swinging gauge in the arena. Its needle sweeps between -89 and 89 degrees,
// faster on later levels; nothing reads where it stops.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class PowerBar : public pf::Component {
public:
  pf::ObjectRef arrow;        // the needle
  pf::ObjectRef textMaxDamage;  // authored, not written
  float speed = 50.0f;        // degrees per second
  float currentPoint = 0.0f;  // degrees
  bool isStop = false;
  bool isRight = true;

  // The sweep speed on a level: min(increase * level + 80, 180).
  static float speedFor(float increase, int level);

  uint32_t ticks() const override { return pf::TickUpdate; }
  void onEnable() override;
  void update() override;
};
