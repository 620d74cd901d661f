#include "platform/render/UiLayout.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

struct Frame {
  glm::vec2 min, max;
  glm::vec2 k;  // screen pixels per canvas pixel, per axis
  float alpha;
  bool interactable, blocks;
};

void visit(const Scene& scene, GameObject& obj, Frame parent, std::vector<UiNode>& out) {
  if (!obj.activeSelf()) return;
  Frame f = parent;
  if (auto* group = obj.getComponent<UICanvasGroup>(); group && group->enabled()) {
    f.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    f.interactable = f.interactable && group->interactable;
    f.blocks = f.blocks && group->blocksRaycasts;
  }
  if (auto* r = obj.getComponent<UIRect>(); r && r->enabled()) {
    const glm::vec2 psize = parent.max - parent.min;
    glm::vec2 size, pivotPt;
    if (r->fitSafeArea) {
      const Screen& s = const_cast<Scene&>(scene).screen();
      const glm::vec2 smin(static_cast<float>(s.safeX), static_cast<float>(s.safeY));
      size = {static_cast<float>(s.safeW), static_cast<float>(s.safeH)};
      pivotPt = smin + size * r->pivot;
    } else {
      const glm::vec2 amin = parent.min + r->anchorMin * psize;
      const glm::vec2 amax = parent.min + r->anchorMax * psize;
      size = (amax - amin) + r->sizeDelta * parent.k;
      pivotPt = amin + (amax - amin) * r->pivot + r->anchoredPosition * parent.k;
    }
    glm::vec2 g(obj.transform().localScale.x, obj.transform().localScale.y);
    if (auto* b = obj.getComponent<UIButton>(); b && b->isPressed()) g *= b->pressedScale;
    size *= g;
    f.min = pivotPt - size * r->pivot;
    f.max = f.min + size;
    f.k = parent.k * g;
  }
  out.push_back({&obj, f.min, f.max, 0.5f * (f.k.x + f.k.y), f.alpha, f.interactable, f.blocks});
  for (Transform* child : obj.transform().children()) visit(scene, child->gameObject(), f, out);
}

}  // namespace

void layoutUi(const Scene& scene, std::vector<UiNode>& out) {
  out.clear();
  std::vector<UICanvas*> canvases = SceneRegistry<UICanvas>::activeIn(scene);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const UICanvas* a, const UICanvas* b) { return a->sortOrder < b->sortOrder; });
  Scene& s = const_cast<Scene&>(scene);
  const glm::vec2 screen(static_cast<float>(s.screen().width), static_cast<float>(s.screen().height));
  for (UICanvas* c : canvases) {
    // A canvas nested under another canvas is drawn by the outer one's walk.
    bool nested = false;
    for (const Transform* t = c->transform().parent(); t && !nested; t = t->parent())
      nested = t->gameObject().getComponent<UICanvas>() != nullptr;
    if (nested) continue;
    const float k = c->scaleFactor(screen);
    visit(scene, c->gameObject(), {{0.0f, 0.0f}, screen, {k, k}, 1.0f, true, true}, out);
  }
}

void buildUiDrawList(const Scene& scene, UiDrawList& out) {
  out.clear();
  thread_local std::vector<UiNode> nodes;
  layoutUi(scene, nodes);
  for (const UiNode& n : nodes) {
    if (n.alpha <= 0.0f) continue;
    if (auto* img = n.object->getComponent<UIImage>(); img && img->enabled() && img->visible) {
      UiElement e;
      e.kind = img->sprite.empty() ? UiElement::Kind::Rect : UiElement::Kind::Sprite;
      e.min = n.min;
      e.max = n.max;
      e.color = img->color;
      e.color.a *= n.alpha;
      e.fill = img->fillAmount();
      e.sprite = img->sprite;
      out.push_back(std::move(e));
    }
    if (auto* t = n.object->getComponent<UIText>(); t && t->enabled() && t->visible && !t->text.empty()) {
      UiElement e;
      e.kind = UiElement::Kind::Text;
      e.min = n.min;
      e.max = n.max;
      e.color = t->color;
      e.color.a *= n.alpha;
      e.text = t->text;
      e.fontPx = t->fontSize * n.scale;
      e.shadow = t->dropShadow;
      e.align = t->align == UITextAlign::Left ? TextAlign::Left
                : t->align == UITextAlign::Right ? TextAlign::Right : TextAlign::Center;
      e.vertical = t->vertical == UITextVertical::Top ? TextVertical::Top
                   : t->vertical == UITextVertical::Bottom ? TextVertical::Bottom : TextVertical::Middle;
      out.push_back(std::move(e));
    }
  }
}

GameObject* topmostInputAt(const Scene& scene, glm::vec2 point) {
  thread_local std::vector<UiNode> nodes;
  layoutUi(scene, nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const UiNode& n = *it;
    if (!n.blocksRaycasts || !n.contains(point)) continue;
    if (auto* b = n.object->getComponent<UIButton>(); b && b->enabled() && b->interactable && n.interactable)
      return n.object;
    if (auto* r = n.object->getComponent<UIRect>(); r && r->enabled() && r->raycastTarget) return n.object;
  }
  return nullptr;
}

}  // namespace pf
