/*
 * Requests the banner once after a delay, then on each late update measures the banner's inset and
 * shifts the panel's direct children by whatever changed. The applied_ field carries the last
 * shift between frames, so an unchanged inset costs no layout writes.
 */
#include "game/UiForAndroid.h"

#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIRect.h"

void UiForAndroid::start() {
  const pf::Screen& s = scene().screen();
  pf::log::info("mysdk: check safe area ymin={}, ymax={}, ys={}", s.safeY, s.safeY + s.safeH, s.height);
  invoke("showBanner", BANNER_DELAY_SEC, [] {
    if (AdsHelper* ads = AdsHelper::Instance) ads->showBanner(0, 0);
  });
}

void UiForAndroid::lateUpdate() {
  pf::GameObject* panel = scene().get(hud);
  if (!panel) return;
  float insetPx = AdsOverlay::Instance ? AdsOverlay::Instance->topInsetPx() : 0.0f;
  // Canvas units: the canvas above the panel scales its layout to the screen.
  for (const pf::Transform* t = &panel->transform(); t; t = t->parent())
    if (const auto* canvas = t->gameObject().getComponent<pf::UICanvas>()) {
      const pf::Screen& s = scene().screen();
      insetPx /= canvas->scaleFactor({static_cast<float>(s.width), static_cast<float>(s.height)});
      break;
    }
  if (insetPx == applied_) return;
  // Only the change is applied, so the same code undoes it. An inset of 100 pixels at scale 2 is
  // 50 units and takes y from -10 to -60; when the inset returns to 0, delta is -50 and y is -10
  // again.
  const float delta = insetPx - applied_;
  applied_ = insetPx;
  for (size_t i = 0; i < panel->childCount(); ++i) {
    auto* r = panel->child(i)->getComponent<pf::UIRect>();
    if (r && r->anchorMin.y == 1.0f && r->anchorMax.y == 1.0f) r->anchoredPosition.y -= delta;
  }
}
