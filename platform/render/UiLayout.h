#pragma once
// Resolves the scene's UI widgets into screen rectangles: the draw list of the UI layer and
// the pointer's "over a UI element" test share this one walk.
#include "platform/render/UiDrawList.h"

#include <glm/vec2.hpp>

namespace pf {

class Scene;

// Back-to-front list of the visible widgets (hierarchy order, parents before children).
void buildUiDrawList(const Scene& scene, UiDrawList& out);
// True when the point (pixels, bottom-left origin) is on a visible widget that takes input.
bool isPointOverUI(const Scene& scene, glm::vec2 point);

}  // namespace pf
