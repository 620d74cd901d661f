#pragma once
// Fades and locks a whole panel: alpha multiplies every widget below it; without
// `interactable` its buttons ignore the pointer; without `blocksRaycasts` nothing below it
// counts as "over a UI element" (a fading toast that lets the game see the finger).
#include "platform/scene/Component.h"

namespace pf {

class UICanvasGroup : public Component {
public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace pf
