#include "platform/ui/UIButton.h"

#include "platform/render/UiLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace pf {

void UIButton::click() {
  // A listener may add listeners or disable the button; run the ones present at the click.
  const auto current = listeners_;
  for (const auto& fn : current)
    if (fn) fn();
}

void UIButton::update() {
  const Pointer& p = scene().input().pointer();
  if (!interactable) {
    pressed_ = false;
    return;
  }
  if (p.down && topmostInputAt(scene(), p.position) == &gameObject()) {
    pressed_ = true;
    if (onPointerDown) onPointerDown();
  }
  if (p.up && pressed_) {
    pressed_ = false;
    if (topmostInputAt(scene(), p.position) == &gameObject()) click();
  }
}

}  // namespace pf
