/*
 * Turns one pointer sample per step into press, hold and release calls, tested against a layout
 * rebuilt in that same step. The pressed widget and the drag target are kept as refs and resolved
 * through the scene at each use, so one that disappears during a touch just stops getting events.
 * touchOnUi_ is kept apart from the press: it stays set when a drag cancels the press, and release
 * clears it.
 */
#include "platform/ui/UIEventSystem.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISlider.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace pf {

UIEventSystem::UIEventSystem(Scene& scene) : scene_(&scene) {
  scene.addSystem(this);
  scene.setService<UIEventSystem>(this);
}

UIEventSystem::~UIEventSystem() {
  scene_->removeSystem(this);
  // Clears the service only while it still points here, so destroying this system cannot
  // unregister another one set later.
  if (scene_->service<UIEventSystem>() == this) scene_->setService<UIEventSystem>(nullptr);
}

UIEventSystem* UIEventSystem::of(const Scene& scene) { return scene.service<UIEventSystem>(); }

float UIEventSystem::dragThreshold(const Scene& scene) const {
  const Screen& s = const_cast<Scene&>(scene).screen();
  // With the default settings, a 1080 by 1920 screen gives max(12, 21.6) = 21.6 pixels, and one
  // 400 pixels wide gives max(12, 8) = 12.
  return std::max(dragThresholdPx, dragThresholdFraction * static_cast<float>(std::min(s.width, s.height)));
}

GameObject* UIEventSystem::pressedObject() const { return scene_->get(pressed_); }

// The result points into nodes_, so do not keep it past the next layout.
const UiNode* UIEventSystem::nodeOf(const GameObject* obj) const {
  if (!obj) return nullptr;
  for (const UiNode& n : nodes_)
    if (n.object == obj) return &n;
  return nullptr;
}

void UIEventSystem::step(Scene& scene, float, float) {
  Input& input = scene.input();
  const Pointer p = input.pointer();
  // Between touches nothing is pressed and the layout walk is skipped.
  if (!p.down && !p.up && !p.held && !touchOnUi_) {
    input.setOverUI(false);
    return;
  }
  layoutUi(scene, nodes_);
  // The frame of the touch only presses; hold starts with the next one. A tap that goes down and
  // up within one frame still gets both press and release.
  if (p.down) press(scene, p.position);
  if (p.held && !p.down) hold(scene, p.position);
  const bool over = topmostInputIn(nodes_, p.position) != nullptr;
  // Set before release, which clears touchOnUi_, so the frame in which the finger lifts still
  // counts as over the UI.
  input.setOverUI(over || touchOnUi_);
  if (p.up) release(scene, p.position);
}

void UIEventSystem::press(Scene& scene, glm::vec2 at) {
  cancelPress(scene);
  dragging_ = false;
  dragTarget_ = {};
  pressAt_ = lastAt_ = at;
  const UiNode* hit = topmostInputIn(nodes_, at);
  touchOnUi_ = hit != nullptr;
  if (!hit) return;
  GameObject& obj = *hit->object;
  pressed_ = obj.ref();
  if (auto* b = obj.getComponent<UIButton>(); b && b->enabled() && b->interactable) {
    b->pressed_ = true;
    if (b->onPointerDown) b->onPointerDown();
  }
  if (auto* s = obj.getComponent<UISlider>(); s && s->enabled()) s->setFromPointer(at.x, hit->min.x, hit->max.x);
}

void UIEventSystem::hold(Scene& scene, glm::vec2 at) {
  GameObject* obj = scene.get(pressed_);
  const glm::vec2 delta = at - lastAt_;
  if (obj && !dragging_) {
    if (auto* s = obj->getComponent<UISlider>(); s && s->enabled()) {
      // A resting finger writes nothing, so a value set by other code is not overwritten on every
      // frame. The return below also means an enabled slider never turns into a drag.
      if (const UiNode* n = nodeOf(obj); n && delta != glm::vec2(0.0f)) s->setFromPointer(at.x, n->min.x, n->max.x);
      lastAt_ = at;
      return;
    }
    if (glm::distance(at, pressAt_) >= dragThreshold(scene)) {
      // Without an enabled handler the press survives a long move, and releasing over the same
      // button still clicks. With one, the drag state is set and the press cancelled before
      // beginDrag runs, so its callback sees isDragging() true and no pressed object.
      if (auto* h = obj->getComponentInParent<UIDragHandler>(); h && h->enabled()) {
        dragging_ = true;
        dragTarget_ = h->gameObject().ref();
        cancelPress(scene);
        h->beginDrag({pressAt_, at, at - pressAt_});
        lastAt_ = at;
        return;
      }
    }
  }
  if (dragging_ && delta != glm::vec2(0.0f)) {
    GameObject* target = scene.get(dragTarget_);
    if (auto* h = target ? target->getComponent<UIDragHandler>() : nullptr) h->drag({pressAt_, at, delta});
  }
  lastAt_ = at;
}

void UIEventSystem::release(Scene& scene, glm::vec2 at) {
  if (dragging_) {
    GameObject* target = scene.get(dragTarget_);
    if (auto* h = target ? target->getComponent<UIDragHandler>() : nullptr)
      h->endDrag({pressAt_, at, at - lastAt_});
  } else if (GameObject* obj = scene.get(pressed_)) {
    auto* b = obj->getComponent<UIButton>();
    const UiNode* hit = topmostInputIn(nodes_, at);
    // Must be read before cancelPress clears it. It is already false if the button was not
    // interactable at the press or was disabled since. The press is cleared before click, so
    // listeners find the button released.
    const bool stillPressed = b && b->pressed_;
    cancelPress(scene);
    if (stillPressed && hit && hit->object == obj && b->enabled() && b->interactable) b->click();
  }
  cancelPress(scene);
  dragging_ = false;
  dragTarget_ = {};
  touchOnUi_ = false;
}

void UIEventSystem::cancelPress(Scene& scene) {
  if (GameObject* obj = scene.get(pressed_))
    if (auto* b = obj->getComponent<UIButton>()) b->pressed_ = false;
  pressed_ = {};
}

}  // namespace pf
