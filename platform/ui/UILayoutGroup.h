#pragma once
// Layout groups place the active child widgets of their object instead of the children's own
// anchors (each child's localScale still scales it about its pivot, so press and pulse
// animations keep working). Lengths are canvas pixels; childAlignment places the block of
// children inside the padded rectangle (0 = left/bottom, 0.5 = centre, 1 = right/top).
#include "platform/scene/Component.h"

#include <glm/vec2.hpp>

namespace pf {

struct UIPadding {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// A row, left to right in child order; each child keeps its own size (sizeDelta).
class UIHorizontalLayoutGroup : public Component {
public:
  UIPadding padding;
  float spacing = 0.0f;
  glm::vec2 childAlignment{0.5f, 0.5f};
};

// Equal cells, filled left to right, then top to bottom; each child fills its cell.
class UIGridLayoutGroup : public Component {
public:
  UIPadding padding;
  glm::vec2 cellSize{100.0f, 100.0f};
  glm::vec2 spacing{0.0f, 0.0f};
  // Columns per row; 0 fits as many columns as the padded width holds (at least one).
  int constraintCount = 0;
  glm::vec2 childAlignment{0.5f, 1.0f};
};

// Clips the widgets below it to its own rectangle (a scrolling list, a swiped page strip):
// nothing of them is drawn outside it, and the pointer cannot reach them there.
class UIMask : public Component {
public:
  bool showMaskGraphic = true;  // draw the mask's own image (false: clip only)
};

}  // namespace pf
