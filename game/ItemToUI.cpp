/*
 * Flies a reward widget from its anchor to the coin counter and destroys it on arrival. Enabling
 * it finds the target, resets its position and starts the flight, which turns a distance on screen
 * into a tween of the anchored position. When no flight is possible the widget is destroyed at
 * once.
 */
#include "game/ItemToUI.h"

#include "platform/core/Log.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIRect.h"

#include <vector>

void ItemToUI::onEnable() {
  // A target that still resolves is kept; otherwise the first object with the tag is used.
  if (!scene().get(posInUI)) {
    const std::vector<pf::GameObject*> tagged = scene().findObjectsWithTag(POS_COIN_TAG);
    if (!tagged.empty()) posInUI = tagged.front()->ref();
  }
  // Must come before the move, which lays out the UI and measures the start from this position.
  if (auto* r = gameObject().getComponent<pf::UIRect>()) r->anchoredPosition = {0.0f, 0.0f};
  MoveToPosUI(MOVE_SEC);
}

void ItemToUI::MoveToPosUI(float durationSec) {
  pf::GameObject* target = scene().get(posInUI);
  auto* rect = gameObject().getComponent<pf::UIRect>();
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  if (!target || !rect || !tweens) {
    // Nowhere to fly (no counter on screen): the reward is already paid, so just go.
    pf::log::warn("ui: {} has no coin counter to fly to", gameObject().name);
    scene().destroy(gameObject());
    return;
  }
  // Screen points of both widgets, turned into a change of this widget's anchored position.
  std::vector<pf::UiNode> nodes;
  pf::layoutUi(scene(), nodes);
  const pf::Transform* parentT = transform().parent();
  const pf::GameObject* parent = parentT ? &parentT->gameObject() : nullptr;
  // These point into nodes, so the vector must not change while they are in use.
  const pf::UiNode *self = nullptr, *goal = nullptr, *frame = nullptr;
  for (const pf::UiNode& n : nodes) {
    if (n.object == &gameObject()) self = &n;
    if (n.object == target) goal = &n;
    if (n.object == parent) frame = &n;
  }
  // A widget missing from the layout cannot be measured, and a scale of zero would break the
  // division below.
  if (!self || !goal || !frame || frame->k.x <= 0.0f || frame->k.y <= 0.0f) {
    scene().destroy(gameObject());
    return;
  }
  const glm::vec2 k = frame->k;  // anchored positions are in the parent's canvas pixels
  // Brings this widget's pivot to the target's centre: with a scale of 0.5, a pivot at x 540 and a
  // centre at x 300, the change is -480. It is measured once, so a counter that moves later is not
  // followed.
  const glm::vec2 delta = (0.5f * (goal->min + goal->max) - self->pivot) / k;
  const glm::vec2 from = rect->anchoredPosition;
  // The callbacks look the object up by reference on each call, so destroying the widget in
  // mid-flight leaves them nothing to touch.
  const pf::ObjectRef me = gameObject().ref();
  pf::Scene* s = &scene();
  tweens->value(pf::Vec3Tween{.from = glm::vec3(from, 0.0f),
                              .to = glm::vec3(from + delta, 0.0f),
                              .setter = [s, me](const glm::vec3& p) {
                                if (pf::GameObject* o = s->get(me))
                                  if (auto* r = o->getComponent<pf::UIRect>()) r->anchoredPosition = {p.x, p.y};
                              },
                              .owner = me,
                              .durationSec = durationSec,
                              .onComplete = [s, me] {
                                if (pf::GameObject* o = s->get(me)) s->destroy(*o);
                              }});
}
