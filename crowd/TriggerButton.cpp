/*
 * Fires a trap from a button press. start() finds the animators and logs any authoring fault;
 * OnButtonTriggered() then plays the click and drives either the script elements or the trap's
 * animator. usingScript chooses the path in the check, the lookup and the firing alike.
 */
#include "crowd/TriggerButton.h"

#include "crowd/AudioManager.h"
#include "crowd/ObstacleTraps.h"
#include "game/Utilities.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

pf::GameObject* TriggerButton::trapHolder() const {
  pf::Transform* parent = transform().parent();
  if (!parent) return nullptr;
  if (trapAnimatorIndex == -1) return &parent->gameObject();
  // Other negative values must stop here, since the cast below would turn them into a huge child
  // index.
  if (trapAnimatorIndex < 0) return nullptr;
  return parent->gameObject().child(static_cast<size_t>(trapAnimatorIndex));
}

std::string TriggerButton::authoringFault() const {
  if (usingScript) {
    // One valid element is enough, because firing skips the empty ones.
    for (const auto& e : trapElements)
      if (e.isValid()) return {};
    return "no trap element to fire";
  }
  pf::Transform* parent = transform().parent();
  if (!parent) return "no parent holds its trap";
  const size_t children = parent->children().size();
  // With 3 children, -1 to 2 pass, while -2 and 3 are reported.
  if (trapAnimatorIndex < -1 || (trapAnimatorIndex >= 0 && static_cast<size_t>(trapAnimatorIndex) >= children))
    return fmt::format("trapAnimatorIndex {} is past its parent's {} children", trapAnimatorIndex, children);
  // The parent and index checks must stay ahead of this, as trapHolder() can return null without
  // them and its result is used directly.
  if (!trapHolder()->getComponent<pf::Animator>())
    return trapAnimatorIndex == -1 ? std::string("its parent has no animation controller")
                                   : fmt::format("child {} of its parent has no animation controller", trapAnimatorIndex);
  return {};
}

void TriggerButton::start() {
  buttonAnimator = gameObject().getComponent<pf::Animator>();
  // Authoring faults the validator also names: the button still clicks, the trap stays still.
  if (const std::string why = authoringFault(); !why.empty())
    pf::log::warn("TriggerButton '{}': {}, the trap stays still", gameObject().name, why);
  if (usingScript) return;
  pf::GameObject* holder = trapHolder();
  obstacleAnimator = holder ? holder->getComponent<pf::Animator>() : nullptr;
}

void TriggerButton::OnButtonTriggered() {
  if (!buttonEnabled) return;
  if (pf::Animator* a = buttonAnimator.get()) a->setTrigger(Utilities::BUTTON_CLICKED_TRIGGER);
  AudioManager::PlayOneShotIfAny("ButtonTrigger", 1.0f);
  if (usingScript) {
    for (const pf::Ref<Obstacle_Trigger_Interface>& e : trapElements)
      if (Obstacle_Trigger_Interface* trap = e.get()) trap->ChangeTrapStatus();
  } else if (pf::Animator* a = obstacleAnimator.get()) {
    a->setTrigger(Utilities::BUTTON_CLICKED_TRIGGER);
  }
  // Cleared even when no trap was found, so a button with an authoring fault also clicks just
  // once.
  buttonEnabled = false;
}
