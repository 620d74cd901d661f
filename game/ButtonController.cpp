/*
 * Separates the look of a tap from its action: pointer down starts the bounce, and click() runs
 * the listeners and the callback. The bounce is two scale tweens chained by a completion callback.
 * It replaces the pulse of an advertisement button, which therefore has to be started again when
 * the bounce ends.
 */
#include "game/ButtonController.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UIImage.h"

void ButtonController::awake() {
  // The press only animates: the action waits for the release (a listener run on press and
  // again on release would spend twice, or equip and unequip in one tap).
  onPointerDown = [this] { bounce(); };
  pressedScale = 1.0f;  // the bounce is the pressed look
}

void ButtonController::start() {
  buttonImage = gameObject().getComponent<pf::UIImage>();
  // Without an image the pulse is skipped too, whatever the button type.
  if (!buttonImage) return;
  defaultColor = buttonImage->color;
  if (buttonType == ButtonType::ADs) startPulse();
}

void ButtonController::click() {
  pf::UIButton::click();
  if (CallFunc) CallFunc();
}

void ButtonController::onDisable() {
  pf::UIButton::onDisable();
  // Puts back the colour read in start(), so a tint applied while the button was shown does not
  // survive hiding.
  if (buttonImage) buttonImage->color = defaultColor;
}

void ButtonController::bounce() {
  pf::TweenSystem* tweens = pf::TweenSystem::of(scene());
  if (!tweens) return;
  // Ends a running pulse or earlier bounce first, so that two tweens do not drive the same scale.
  tweens->killTarget(gameObject());
  pf::GameObject* self = &gameObject();
  const pf::ObjectRef ref = self->ref();
  // Grows to 1.2 by 0.2 s and is back at 1 by 0.4 s, in unscaled time so that a paused game still
  // shows it.
  tweens->scale(*self, {.to = glm::vec3(PRESS_SCALE),
                        .durationSec = PRESS_HALF_SEC,
                        .unscaledTime = true,
                        .onComplete = [this, tweens, ref] {
                          pf::GameObject* o = scene().get(ref);
                          if (!o) return;
                          tweens->scale(*o, {.to = glm::vec3(1.0f),
                                             .durationSec = PRESS_HALF_SEC,
                                             .unscaledTime = true,
                                             .onComplete = [this] {
                                               if (buttonType == ButtonType::ADs) startPulse();
                                             }});
                        }});
}

void ButtonController::startPulse() {
  pf::ui::pulse(gameObject(), PULSE_SCALE, PULSE_HALF_SEC);
}
