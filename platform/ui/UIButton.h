#pragma once
// A pressable widget. One tap is one action: the pointer going down on it (the topmost input
// widget under the pointer) only presses it, which the game may animate through onPointerDown;
// releasing over the same button clicks it, and the click listeners run once, in order.
// Releasing elsewhere, or dragging the press away into a swipe, cancels the press without a
// click. The UIEventSystem of the scene routes the pointer; while pressed the button is drawn
// at pressedScale (a draw-time scale, so it never fights a tween on the transform).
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
  size_t listenerCount() const { return listeners_.size(); }
  // Runs the click listeners now (also used by code that "presses" a button). A game button
  // may add its own action after them.
  virtual void click();
  // Called when the pointer goes down on the button: for press animations only, never for
  // the button's action (that would run it twice per tap).
  std::function<void()> onPointerDown;

  bool isPressed() const { return pressed_; }

  void onDisable() override { pressed_ = false; }

private:
  friend class UIEventSystem;
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
};

}  // namespace pf
