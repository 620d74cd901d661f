#pragma once
// The root of a screen UI tree. Widgets (UIRect and the widgets on the same objects) under a
// canvas are drawn over the 3D view in hierarchy order, parents before children; canvases are
// drawn by sortOrder. Layouts are authored at a reference resolution and scaled to the screen,
// blending width and height matching by `match` (0 = width, 1 = height) in log space, or
// (Expand) by the smaller of the two ratios, so the whole reference layout fits on any screen
// shape: a 3:4 tablet gets room at the sides, a 9:21 phone room above and below.
#include "platform/render/SceneRegistry.h"
#include "platform/scene/Component.h"

#include <glm/vec2.hpp>

namespace pf {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class UICanvas : public Component {
public:
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float match = 0.5f;
  int sortOrder = 0;

  // Screen pixels per canvas pixel for a screen of that size.
  float scaleFactor(glm::vec2 screen) const;

  void onEnable() override { entry_.add(this, scene()); }
  void onDisable() override { entry_.remove(); }
  SceneRegistry<UICanvas>::Entry& registryEntry() { return entry_; }

private:
  SceneRegistry<UICanvas>::Entry entry_;
};

}  // namespace pf
