#include "game/KeyDisplay.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/UIImage.h"

void KeyDisplay::SetImageKey() {
  // The image is looked up on each change: a slot may get its picture after it was set up.
  if (auto* image = gameObject().getComponent<pf::UIImage>()) image->sprite = key;
  isEmpty = false;
}

void KeyDisplay::SetEmpty() {
  if (auto* image = gameObject().getComponent<pf::UIImage>()) image->sprite = hideKey;
  isEmpty = true;
}

bool displayKeys(pf::GameObject& keysDisplay, int k) {
  if (k < 0 || k > 3) return false;
  int slot = 0;
  for (pf::Transform* child : keysDisplay.transform().children()) {
    auto* d = child->gameObject().getComponent<KeyDisplay>();
    if (!d) continue;
    if (slot < k)
      d->SetImageKey();
    else
      d->SetEmpty();
    if (++slot == 3) break;
  }
  return true;
}
