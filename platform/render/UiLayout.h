#pragma once
// Resolves the scene's UI widgets into screen rectangles. The draw list of the UI layer, the
// pointer's "over a UI element" test and the buttons' hit tests share this one walk over the
// trees under each UICanvas (the rest of the scene is never visited).
#include "platform/render/UiDrawList.h"

#include <glm/vec2.hpp>

#include <vector>

namespace pf {

class Scene;
class GameObject;
class Component;

struct UiNode {
  GameObject* object = nullptr;
  glm::vec2 min{0.0f}, max{0.0f};  // screen pixels, bottom-left origin
  float scale = 1.0f;              // screen pixels per canvas pixel here (fonts)
  float alpha = 1.0f;              // product of the canvas groups above
  bool interactable = true;        // no canvas group above forbids input
  bool blocksRaycasts = true;
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Every active object under the canvases, back to front (canvases by sortOrder, then
// hierarchy order, parents before children).
void layoutUi(const Scene& scene, std::vector<UiNode>& out);
void buildUiDrawList(const Scene& scene, UiDrawList& out);
// The front-most widget under the point that takes input (an interactable button, or a
// rectangle marked raycastTarget), or null.
GameObject* topmostInputAt(const Scene& scene, glm::vec2 point);
// True when the point (pixels, bottom-left origin) is on a visible widget that takes input.
inline bool isPointOverUI(const Scene& scene, glm::vec2 point) { return topmostInputAt(scene, point) != nullptr; }

}  // namespace pf
