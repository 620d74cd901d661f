#pragma once
// BossCostumes: the boss's head costumes are the children of headAnchor; the stored index
// ("current_boss_skin", one more with every won level) picks the one shown, wrapping back to 1.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class BossCostumes : public pf::Component {
public:
  pf::ObjectRef headAnchor;
  // The costume shown after the first frame (-1 before, or when the anchor is missing).
  int shown = -1;
  void start() override;
};
