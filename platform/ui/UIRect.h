#pragma once
// The rectangle of a screen widget, laid out against its parent's rectangle (or the canvas)
// with anchors, pivot, position and size, as UI designers expect from a rect transform:
//   anchor rectangle = parent rect scaled by anchorMin..anchorMax
//   size             = anchor rectangle size + sizeDelta
//   pivot point      = anchor rectangle min + its size * pivot + anchoredPosition
// Units are canvas pixels (see UICanvas); y grows upwards, origin at the parent's bottom-left.
// The object's transform localScale (x, y) scales the widget and its children about the pivot,
// which is how press and pulse animations grow a button.
#include "platform/scene/Component.h"

#include <glm/vec2.hpp>

namespace pf {

class GameObject;

class UIRect : public Component {
public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
  // Fits the rectangle to the screen's safe area (a notch-free band) instead of the anchors.
  bool fitSafeArea = false;
  // Blocks the pointer from the game while visible ("over a UI element"), like a button does.
  bool raycastTarget = false;

  // Stretches to the whole parent rectangle.
  void stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = {0.0f, 0.0f};
    anchoredPosition = {0.0f, 0.0f};
  }
};

// A new widget object under parent, pinned at one anchor point with a position and size.
UIRect& addUIRect(GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);

}  // namespace pf
