#pragma once
// UiForAndroid: the HUD helper that makes room for the top banner. Three seconds after the
// game opens it asks the facade for a standard banner at the top. From the first frame, while
// the game has a banner network, every top-anchored widget of the HUD (the level label, the
// progress bar, the keys, the gold counter, the gear, the health bars, the menu's and the
// shop's own top buttons) sits below the banner's band, so no counter or button is ever
// under it; the room is kept before the banner arrives, so nothing jumps when it does.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pf {
class GameObject;
class UIRect;
}  // namespace pf

class UiForAndroid : public pf::Component {
public:
  pf::ObjectRef hud;  // the safe-area panel whose top-anchored widgets make room
  // Stretched panels whose top edge comes down by the room instead (their centred content
  // then centres in what is left below the banner): the shop, the settings.
  std::vector<pf::ObjectRef> roomPanels;
  static constexpr float BANNER_DELAY_SEC = 3.0f;

  // Canvas units the top-anchored widgets are moved down by now.
  float appliedInset() const { return applied_; }

  // How a widget makes room of `delta` canvas units: one pinned to the top moves down, a
  // stretched one loses that much at its top.
  static void moveDown(pf::UIRect& r, float delta);

  uint32_t ticks() const override { return pf::TickLateUpdate; }
  void start() override;
  void lateUpdate() override;

private:
  void place(pf::GameObject& o, float room);
  void walk(pf::GameObject& container, float room);
  float applied_ = 0.0f;
  // What each widget has been moved by, so a widget created later, or a room that changes
  // with the screen, moves each widget by exactly the difference.
  std::unordered_map<uint64_t, float> moved_;  // by object handle
};
