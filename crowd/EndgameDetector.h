#pragma once
// EndgameDetector: the arena's entry line. The first crowd member to cross it starts the end
// battle; the line switches itself off so it can fire only once.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class EndGameBattle;

class EndgameDetector : public pf::Component {
public:
  pf::Ref<EndGameBattle> endGameBattle;  // scene-set
  void onTriggerEnter(pf::Collider& other) override;
};
