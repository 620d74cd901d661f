#include "game/UiForAndroid.h"

#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIRect.h"

#include <algorithm>

void UiForAndroid::start() {
  const pf::Screen& s = scene().screen();
  pf::log::info("mysdk: check safe area ymin={}, ymax={}, ys={}", s.safeY, s.safeY + s.safeH, s.height);
  invoke("showBanner", BANNER_DELAY_SEC, [] {
    if (AdsHelper* ads = AdsHelper::Instance) ads->showBanner(0, 0);
  });
}

void UiForAndroid::moveDown(pf::UIRect& r, float delta) {
  if (r.anchorMin.y == r.anchorMax.y) {
    r.anchoredPosition.y -= delta;
  } else {
    r.anchoredPosition.y -= delta / 2.0f;
    r.sizeDelta.y -= delta;
  }
}

namespace {

bool pinnedToTop(const pf::UIRect& r) { return r.anchorMin.y == 1.0f && r.anchorMax.y == 1.0f; }

// A container as tall as its parent (r its rectangle, if it has one): its top-anchored
// children sit at the safe area's top.
bool fullHeight(const pf::UIRect* r) {
  return !r || (r->anchorMin.y == 0.0f && r->anchorMax.y == 1.0f && r->sizeDelta.y >= 0.0f &&
                r->anchoredPosition.y == 0.0f);
}

}  // namespace

void UiForAndroid::place(pf::GameObject& o, float room) {
  const pf::ObjectRef ref = o.ref();
  float& done = moved_[(static_cast<uint64_t>(ref.generation) << 32) | ref.index];
  if (done == room) return;
  if (auto* r = o.getComponent<pf::UIRect>()) moveDown(*r, room - done);
  done = room;
}

void UiForAndroid::walk(pf::GameObject& container, float room) {
  for (size_t i = 0; i < container.childCount(); ++i) {
    pf::GameObject& c = *container.child(i);
    const auto* r = c.getComponent<pf::UIRect>();
    const bool panel = std::any_of(roomPanels.begin(), roomPanels.end(), [&c](pf::ObjectRef p) { return p == c.ref(); });
    if (panel || (r && pinnedToTop(*r)))
      place(c, room);
    else if (fullHeight(r))
      walk(c, room);  // a screen-wide group (the menu, the run's HUD, the battle's): its own top row
  }
}

void UiForAndroid::lateUpdate() {
  pf::GameObject* panel = scene().get(hud);
  if (!panel) return;
  const pf::Screen& s = scene().screen();
  float roomPx = 0.0f;
  if (const AdsOverlay* ads = AdsOverlay::Instance)
    roomPx = std::max(AdsOverlay::standardBannerPx(s), ads->topInsetPx());
  // Canvas units: the canvas above the panel scales its layout to the screen.
  for (const pf::Transform* t = &panel->transform(); t; t = t->parent())
    if (const auto* canvas = t->gameObject().getComponent<pf::UICanvas>()) {
      roomPx /= canvas->scaleFactor({static_cast<float>(s.width), static_cast<float>(s.height)});
      break;
    }
  applied_ = roomPx;
  walk(*panel, roomPx);
}
