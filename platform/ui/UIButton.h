#pragma once
// A pressable widget. The pointer pressing on it (the topmost input widget under the pointer)
// makes it pressed; releasing over it clicks: the click listeners run in order. While pressed
// it is drawn at pressedScale (a draw-time scale, so it never fights a tween on the transform).
#include "platform/scene/Component.h"

#include <functional>
#include <vector>

namespace pf {

class UIButton : public Component {
public:
  bool interactable = true;
  float pressedScale = 0.95f;

  // Listeners run on every click, in the order added.
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  // Runs the click listeners now (also used by code that "presses" a button).
  void click();
  // Called when the pointer goes down on the button; the game's button behaviour hooks here.
  std::function<void()> onPointerDown;

  bool isPressed() const { return pressed_; }

  uint32_t ticks() const override { return TickUpdate; }
  void update() override;
  void onDisable() override { pressed_ = false; }

private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

}  // namespace pf
