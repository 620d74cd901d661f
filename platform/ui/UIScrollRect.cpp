#include "platform/ui/UIScrollRect.h"

#include "platform/render/UiLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <vector>

namespace pf {

namespace {

// The change along one axis that keeps [lo, hi] covering [viewLo, viewHi]: a content larger
// than the view may move until an edge meets the view's edge; a smaller one does not move.
float heldDelta(float d, float lo, float hi, float viewLo, float viewHi) {
  if (hi - lo <= viewHi - viewLo) return 0.0f;
  return std::clamp(d, viewHi - hi, viewLo - lo);
}

}  // namespace

void UIScrollRect::beginDrag(const PointerEventData& e) {
  UIDragHandler::beginDrag(e);
  scrollBy(e.delta);
}

void UIScrollRect::drag(const PointerEventData& e) {
  UIDragHandler::drag(e);
  scrollBy(e.delta);
}

void UIScrollRect::scrollBy(glm::vec2 screenDelta) {
  GameObject* c = scene().get(content);
  auto* rect = c ? c->getComponent<UIRect>() : nullptr;
  if (!rect) return;
  std::vector<UiNode> nodes;
  layoutUi(scene(), nodes);
  const UiNode *view = nullptr, *moved = nullptr, *frame = nullptr;
  const GameObject* parent = c->transform().parent() ? &c->transform().parent()->gameObject() : nullptr;
  for (const UiNode& n : nodes) {
    if (n.object == &gameObject()) view = &n;
    if (n.object == c) moved = &n;
    if (n.object == parent) frame = &n;
  }
  if (!view || !moved || !frame || frame->k.x <= 0.0f || frame->k.y <= 0.0f) return;
  glm::vec2 d{horizontal ? screenDelta.x : 0.0f, vertical ? screenDelta.y : 0.0f};
  d.x = heldDelta(d.x, moved->min.x, moved->max.x, view->min.x, view->max.x);
  d.y = heldDelta(d.y, moved->min.y, moved->max.y, view->min.y, view->max.y);
  rect->anchoredPosition += d / frame->k;
}

}  // namespace pf
