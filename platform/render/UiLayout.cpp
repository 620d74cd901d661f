/*
 * Walks the widget tree under each outermost canvas, turning anchors, layout groups, scales and
 * masks into a flat list of screen rectangles. Each frame is computed from its parent's, so the
 * walk runs top down and children inherit pixel scale, opacity, input flags and clipping. Drawing
 * reads the list forwards, so later nodes cover earlier ones, while hit testing reads it backwards
 * and stops at the first node that takes input. One flag separates the two uses: the pressed scale
 * of buttons applies to drawing only.
 */
#include "platform/render/UiLayout.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIDragHandler.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIMeshGraphic.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pf {

namespace {

// State handed down the walk by value, so a change made for one object reaches its descendants but
// not its siblings.
struct Frame {
  glm::vec2 min, max;
  glm::vec2 k;  // screen pixels per canvas pixel, per axis
  float alpha;
  bool interactable, blocks;
  glm::vec2 clipMin, clipMax;
  bool pressedLook;  // pressed buttons drawn at their pressed scale (drawing only, never hit tests)
};

// Where a layout group puts a child: its rectangle before the child's own scale.
struct Placement {
  glm::vec2 min, size;
};

// Null means the child takes no slot in a layout group, so neither its size nor a gap is counted.
UIRect* layoutRect(GameObject& o) {
  if (!o.activeSelf()) return nullptr;
  auto* r = o.getComponent<UIRect>();
  return r && r->enabled() ? r : nullptr;
}

// Placements for the children of a layout group's object, by child index (none for children
// the group does not place).
void placeChildren(GameObject& obj, const Frame& f, std::vector<std::optional<Placement>>& out) {
  const auto& children = obj.transform().children();
  // Sized to all children, including those left unplaced, so that placements and children share an
  // index.
  out.assign(children.size(), std::nullopt);
  if (auto* h = obj.getComponent<UIHorizontalLayoutGroup>(); h && h->enabled()) {
    float total = 0.0f;
    int n = 0;
    for (Transform* c : children)
      if (UIRect* r = layoutRect(c->gameObject())) {
        total += r->sizeDelta.x * f.k.x;
        ++n;
      }
    if (n == 0) return;
    total += h->spacing * f.k.x * static_cast<float>(n - 1);
    const glm::vec2 innerMin = f.min + glm::vec2(h->padding.left, h->padding.bottom) * f.k;
    const glm::vec2 innerMax = f.max - glm::vec2(h->padding.right, h->padding.top) * f.k;
    // Alignment shares out the spare width: 300 inside, 200 used and alignment 0.5 start the row
    // 50 in. When the row is too wide the spare is negative, and 0.5 makes it overflow equally on
    // both sides.
    float x = innerMin.x + (innerMax.x - innerMin.x - total) * h->childAlignment.x;
    for (size_t i = 0; i < children.size(); ++i) {
      UIRect* r = layoutRect(children[i]->gameObject());
      if (!r) continue;
      const glm::vec2 size = r->sizeDelta * f.k;
      const float y = innerMin.y + (innerMax.y - innerMin.y - size.y) * h->childAlignment.y;
      out[i] = Placement{{x, y}, size};
      x += size.x + h->spacing * f.k.x;
    }
    return;
  }
  auto* g = obj.getComponent<UIGridLayoutGroup>();
  if (!g || !g->enabled()) return;
  int n = 0;
  for (Transform* c : children)
    if (layoutRect(c->gameObject())) ++n;
  if (n == 0) return;
  const glm::vec2 cell = g->cellSize * f.k, gap = g->spacing * f.k;
  const glm::vec2 innerMin = f.min + glm::vec2(g->padding.left, g->padding.bottom) * f.k;
  const glm::vec2 innerMax = f.max - glm::vec2(g->padding.right, g->padding.top) * f.k;
  int cols = g->constraintCount;
  if (cols <= 0) {
    const float width = innerMax.x - innerMin.x;
    // The last column needs no gap after it, so one gap is added to the width: 320 wide with cells
    // of 100 and gaps of 10 gives 330 / 110 = 3 columns.
    cols = cell.x + gap.x > 0.0f ? static_cast<int>(std::floor((width + gap.x) / (cell.x + gap.x))) : 1;
  }
  // At least 1 keeps the divisions below valid; at most n keeps empty columns from shifting the
  // aligned block.
  cols = std::clamp(cols, 1, n);
  // Rounds up: 7 children in 3 columns need 3 rows.
  const int rows = (n + cols - 1) / cols;
  const glm::vec2 block{cols * cell.x + (cols - 1) * gap.x, rows * cell.y + (rows - 1) * gap.y};
  const glm::vec2 origin = innerMin + (innerMax - innerMin - block) * g->childAlignment;
  // Counts placed children only, so a skipped child leaves no hole in the grid.
  int k = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (!layoutRect(children[i]->gameObject())) continue;
    const int col = k % cols, row = k / cols;
    ++k;
    // Rows run from the top of the block down.
    const glm::vec2 at{origin.x + col * (cell.x + gap.x), origin.y + block.y - (row + 1) * cell.y - row * gap.y};
    out[i] = Placement{at, cell};
  }
}

// Appends the object before its children, which gives the back-to-front order. An inactive object
// drops its whole subtree, and one without an enabled UIRect passes its parent's rectangle on
// unchanged.
void visit(const Scene& scene, GameObject& obj, Frame parent, const Placement* placed,
           std::vector<UiNode>& out) {
  if (!obj.activeSelf()) return;
  Frame f = parent;
  if (auto* group = obj.getComponent<UICanvasGroup>(); group && group->enabled()) {
    f.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    f.interactable = f.interactable && group->interactable;
    f.blocks = f.blocks && group->blocksRaycasts;
  }
  glm::vec2 pivotPt = 0.5f * (parent.min + parent.max);
  if (auto* r = obj.getComponent<UIRect>(); r && r->enabled()) {
    const glm::vec2 psize = parent.max - parent.min;
    glm::vec2 size;
    // A group's placement replaces the anchors. It is turned into a pivot point because the
    // child's own scale, applied further down, must leave that point fixed.
    if (placed) {
      size = placed->size;
      pivotPt = placed->min + size * r->pivot;
    } else if (r->fitSafeArea) {
      // The safe area is already in screen pixels, so the parent's rectangle and pixel scale play
      // no part here.
      const Screen& s = const_cast<Scene&>(scene).screen();
      const glm::vec2 smin(static_cast<float>(s.safeX), static_cast<float>(s.safeY));
      size = {static_cast<float>(s.safeW), static_cast<float>(s.safeH)};
      pivotPt = smin + size * r->pivot;
    } else {
      // With a parent from 0 to 800, anchors 0.25 and 0.75, sizeDelta 20 and k 2, the anchors span
      // 200 to 600 and the width is 400 + 40 = 440. A pivot of 0.5 with no offset then gives 180
      // to 620.
      const glm::vec2 amin = parent.min + r->anchorMin * psize;
      const glm::vec2 amax = parent.min + r->anchorMax * psize;
      size = (amax - amin) + r->sizeDelta * parent.k;
      pivotPt = amin + (amax - amin) * r->pivot + r->anchoredPosition * parent.k;
    }
    glm::vec2 g(obj.transform().localScale.x, obj.transform().localScale.y);
    if (auto* b = obj.getComponent<UIButton>(); f.pressedLook && b && b->isPressed()) g *= b->pressedScale;
    size *= g;
    f.min = pivotPt - size * r->pivot;
    f.max = f.min + size;
    // Including the object's own scale here makes its children, fonts and mesh vertices scale with
    // it.
    f.k = parent.k * g;
  }
  // Stores the parent's clip rectangle, not this object's, so a mask clips its descendants but not
  // its own graphic.
  out.push_back({&obj, f.min, f.max, pivotPt, f.k, 0.5f * (f.k.x + f.k.y), f.alpha, f.interactable, f.blocks,
                 parent.clipMin, parent.clipMax});
  if (auto* m = obj.getComponent<UIMask>(); m && m->enabled()) {
    // Nested masks intersect. Masks that don't overlap leave min above max, which clippedAway
    // treats as nothing to draw.
    f.clipMin = glm::max(f.clipMin, f.min);
    f.clipMax = glm::min(f.clipMax, f.max);
  }
  const auto& children = obj.transform().children();
  if (children.empty()) return;
  const auto* row = obj.getComponent<UIHorizontalLayoutGroup>();
  const auto* grid = obj.getComponent<UIGridLayoutGroup>();
  if (!(row && row->enabled()) && !(grid && grid->enabled())) {
    // Most widgets place their children by anchors: no placement table to build.
    for (Transform* child : children) visit(scene, child->gameObject(), f, nullptr, out);
    return;
  }
  // Local to each call because visit recurses while the table is still in use.
  std::vector<std::optional<Placement>> placements;
  placeChildren(obj, f, placements);
  // A child without a placement gets null and falls back to its anchors.
  for (size_t i = 0; i < children.size(); ++i)
    visit(scene, children[i]->gameObject(), f, placements[i] ? &*placements[i] : nullptr, out);
}

UiElement clippedElement(const UiNode& n, UiElement::Kind kind) {
  UiElement e;
  e.kind = kind;
  e.min = n.min;
  e.max = n.max;
  e.clipMin = n.clipMin;
  e.clipMax = n.clipMax;
  return e;
}

bool clippedAway(const UiNode& n) {
  return n.clipMin.x >= n.clipMax.x || n.clipMin.y >= n.clipMax.y || n.max.x < n.clipMin.x ||
         n.min.x > n.clipMax.x || n.max.y < n.clipMin.y || n.min.y > n.clipMax.y;
}

}  // namespace

namespace {

void layout(const Scene& scene, std::vector<UiNode>& out, bool pressedLook) {
  out.clear();
  // Copied because sorting must not reorder the registry's list, whose entries remember their
  // index. Canvases with equal sortOrder keep their registry order.
  std::vector<UICanvas*> canvases = SceneRegistry<UICanvas>::activeIn(scene);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const UICanvas* a, const UICanvas* b) { return a->sortOrder < b->sortOrder; });
  Scene& s = const_cast<Scene&>(scene);
  const glm::vec2 screen(static_cast<float>(s.screen().width), static_cast<float>(s.screen().height));
  constexpr float kFar = std::numeric_limits<float>::max();
  for (UICanvas* c : canvases) {
    // A canvas nested under another canvas is drawn by the outer one's walk.
    bool nested = false;
    for (const Transform* t = c->transform().parent(); t && !nested; t = t->parent())
      nested = t->gameObject().getComponent<UICanvas>() != nullptr;
    if (nested) continue;
    // The root frame covers the whole screen, with full opacity, input allowed and no clipping.
    const float k = c->scaleFactor(screen);
    visit(scene, c->gameObject(),
          {{0.0f, 0.0f}, screen, {k, k}, 1.0f, true, true, glm::vec2(-kFar), glm::vec2(kFar), pressedLook}, nullptr,
          out);
  }
}

}  // namespace

void layoutUi(const Scene& scene, std::vector<UiNode>& out) { layout(scene, out, false); }

void buildUiDrawList(const Scene& scene, UiDrawList& out) {
  out.clear();
  // Reused between calls to keep its capacity; layout clears it first.
  thread_local std::vector<UiNode> nodes;
  layout(scene, nodes, true);
  for (const UiNode& n : nodes) {
    if (n.alpha <= 0.0f || clippedAway(n)) continue;
    // Image, mesh and text are added in this order, so an object's text lies over its own image.
    if (auto* img = n.object->getComponent<UIImage>(); img && img->enabled() && img->visible) {
      const auto* mask = n.object->getComponent<UIMask>();
      // Hiding the mask's graphic affects only this image; its children were already clipped
      // during the walk.
      if (!mask || !mask->enabled() || mask->showMaskGraphic) {
        UiElement e = clippedElement(n, img->sprite.empty() ? UiElement::Kind::Rect : UiElement::Kind::Sprite);
        e.color = img->color;
        e.color.a *= n.alpha;
        e.fill = img->fillAmount();
        e.sprite = img->sprite;
        if (img->sliceCanvasPx > 0.0f && img->sliceFraction > 0.0f) {
          e.border = img->sliceCanvasPx * n.scale;
          // Capped at half the picture so that opposite corners don't overlap.
          e.uvBorder = std::min(img->sliceFraction, 0.5f);
        }
        out.push_back(std::move(e));
      }
    }
    if (auto* g = n.object->getComponent<UIMeshGraphic>(); g && g->enabled()) {
      const UIMesh& mesh = g->mesh();
      if (mesh.quadCount() > 0) {
        UiElement e = clippedElement(n, UiElement::Kind::Mesh);
        e.color = g->color;
        e.color.a *= n.alpha;
        e.sprite = g->mainTexture();
        e.mesh.reserve(mesh.vertices().size());
        // Mesh positions are canvas pixels relative to the pivot, so they are scaled per axis and
        // then offset. Each vertex colour already carries the tint and group alpha.
        for (const UIVertex& v : mesh.vertices())
          e.mesh.push_back({n.pivot + v.position * n.k, v.color * e.color, v.uv});
        out.push_back(std::move(e));
      }
    }
    if (auto* t = n.object->getComponent<UIText>(); t && t->enabled() && t->visible && !t->text.empty()) {
      UiElement e = clippedElement(n, UiElement::Kind::Text);
      e.color = t->color;
      e.color.a *= n.alpha;
      e.text = t->text;
      // A font has one size, so it uses the average of the two axis scales: 2 and 1 give 1.5.
      e.fontPx = t->fontSize * n.scale;
      e.shadow = t->dropShadow;
      e.shrinkToFit = t->shrinkToFit;
      e.align = t->align == UITextAlign::Left ? TextAlign::Left
                : t->align == UITextAlign::Right ? TextAlign::Right : TextAlign::Center;
      e.vertical = t->vertical == UITextVertical::Top ? TextVertical::Top
                   : t->vertical == UITextVertical::Bottom ? TextVertical::Bottom : TextVertical::Middle;
      out.push_back(std::move(e));
    }
  }
}

// The result points into nodes and is valid only while that vector is unchanged.
const UiNode* topmostInputIn(const std::vector<UiNode>& nodes, glm::vec2 point) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const UiNode& n = *it;
    if (!n.blocksRaycasts || !n.contains(point)) continue;
    GameObject& o = *n.object;
    if (auto* b = o.getComponent<UIButton>(); b && b->enabled() && b->interactable && n.interactable) return &n;
    if (auto* s = o.getComponent<UISlider>(); s && s->enabled() && s->interactable && n.interactable) return &n;
    if (auto* d = o.getComponent<UIDragHandler>(); d && d->enabled() && n.interactable) return &n;
    // A button or slider that can't be used falls through to this test, so its rectangle can still
    // stop the point from reaching widgets behind it.
    if (auto* r = o.getComponent<UIRect>(); r && r->enabled() && r->raycastTarget) return &n;
  }
  return nullptr;
}

// Returns the object, not the node, because the next call on this thread overwrites the nodes.
GameObject* topmostInputAt(const Scene& scene, glm::vec2 point) {
  thread_local std::vector<UiNode> nodes;
  layoutUi(scene, nodes);
  const UiNode* n = topmostInputIn(nodes, point);
  return n ? n->object : nullptr;
}

}  // namespace pf
