/*
 * Passes a button contact to the root's TriggerButton, or does nothing without one.
 */
#include "crowd/PendingHooks.h"

#include "crowd/TriggerButton.h"
#include "platform/scene/GameObject.h"

namespace trackHooks {
void pressButton(pf::GameObject& buttonRoot) {
  if (auto* button = buttonRoot.getComponent<TriggerButton>()) button->OnButtonTriggered();
}
}  // namespace trackHooks
