#pragma once
// ItemToUI: a reward picture (a coin) that flies from where it appears to the coin counter and
// disappears on arrival. The target is posInUI, or the screen object tagged "Pos_Coin".
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class ItemToUI : public pf::Component {
public:
  pf::ObjectRef posInUI;
  // Not read by any step; kept for the authored templates.
  glm::vec4 colorChange{1.0f};
  glm::vec3 worldPos{0.0f}, screenPoint{0.0f};
  bool isMoveUI = false;

  static constexpr const char* POS_COIN_TAG = "Pos_Coin";
  static constexpr float MOVE_SEC = 1.0f;

  void onEnable() override;
  void MoveToPosUI(float durationSec);
};
