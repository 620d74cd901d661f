/*
 * Creates a child widget with both anchors at one point, so its size is sizeDelta alone, whatever
 * the parent's size.
 */
#include "platform/ui/UIRect.h"

#include "platform/scene/Scene.h"

namespace pf {

UIRect& addUIRect(GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  GameObject& o = parent.scene().createObject(name, &parent);
  auto& r = o.addComponent<UIRect>();
  r.anchorMin = r.anchorMax = anchor;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

}  // namespace pf
