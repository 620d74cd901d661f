#include "crowd/TriggerButton.h"

#include "crowd/AudioManager.h"
#include "crowd/ObstacleTraps.h"
#include "game/Utilities.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

void TriggerButton::start() {
  buttonAnimator = gameObject().getComponent<pf::Animator>();
  if (usingScript) {
    bool any = false;
    for (const auto& e : trapElements) any = any || e.isValid();
    if (!any) pf::log::warn("TriggerButton '{}': no trap element to fire, the button only clicks", gameObject().name);
    return;
  }
  pf::Transform* parent = transform().parent();
  pf::GameObject* holder = nullptr;
  if (parent && trapAnimatorIndex == -1) holder = &parent->gameObject();
  else if (parent && trapAnimatorIndex >= 0) holder = parent->gameObject().child(static_cast<size_t>(trapAnimatorIndex));
  obstacleAnimator = holder ? holder->getComponent<pf::Animator>() : nullptr;
  // Authoring faults the validator also names; the button still clicks, the trap stays still.
  if (!obstacleAnimator)
    pf::log::warn("TriggerButton '{}': no trap animation at {} {}, the trap stays still", gameObject().name,
                  trapAnimatorIndex == -1 ? "the parent" : "child", trapAnimatorIndex);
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
  buttonEnabled = false;
}
