#pragma once
// Resolves the scene's UI widgets into screen rectangles. The draw list of the UI layer, the
// pointer's "over a UI element" test and the event system's hit tests share this one walk
// over the trees under each UICanvas (the rest of the scene is never visited).
#include "platform/render/UiDrawList.h"

#include <glm/vec2.hpp>

#include <limits>
#include <vector>

namespace pf {

class Scene;
class GameObject;
class Component;

struct UiNode {
  GameObject* object = nullptr;
  glm::vec2 min{0.0f}, max{0.0f};  // screen pixels, bottom-left origin
  glm::vec2 pivot{0.0f};           // the rectangle's pivot point, screen pixels
  glm::vec2 k{1.0f};               // screen pixels per canvas pixel here, per axis
  float scale = 1.0f;              // the same, averaged (fonts)
  float alpha = 1.0f;              // product of the canvas groups above
  bool interactable = true;        // no canvas group above forbids input
  bool blocksRaycasts = true;
  // The masks above clip to this rectangle (unbounded without one).
  glm::vec2 clipMin{-std::numeric_limits<float>::max()};
  glm::vec2 clipMax{std::numeric_limits<float>::max()};
  bool contains(glm::vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.x >= clipMin.x &&
           p.x <= clipMax.x && p.y >= clipMin.y && p.y <= clipMax.y;
  }
};

// Every active object under the canvases, back to front (canvases by sortOrder, then
// hierarchy order, parents before children). Pressed buttons keep their full rectangle here;
// only the draw list shows them at their pressed scale.
void layoutUi(const Scene& scene, std::vector<UiNode>& out);
void buildUiDrawList(const Scene& scene, UiDrawList& out);
// The front-most widget under the point that takes input (an interactable button or slider, a
// drag handler, or a rectangle marked raycastTarget), or null.
GameObject* topmostInputAt(const Scene& scene, glm::vec2 point);
const UiNode* topmostInputIn(const std::vector<UiNode>& nodes, glm::vec2 point);
// True when the point (pixels, bottom-left origin) is on a visible widget that takes input.
inline bool isPointOverUI(const Scene& scene, glm::vec2 point) { return topmostInputAt(scene, point) != nullptr; }

}  // namespace pf
