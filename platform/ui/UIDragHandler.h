#pragma once
// Receives drags that start on its widget or on any widget below it (a swipe across a page of
// tiles goes to the page's handler). A drag begins once the pressed pointer has moved
// UIEventSystem::dragThreshold() from where it went down; from then on the press is no longer
// a tap, so the tile under the finger does not click on release.
#include "platform/scene/Component.h"

#include <glm/vec2.hpp>

#include <functional>

namespace pf {

struct PointerEventData {
  glm::vec2 pressPosition{0.0f};  // screen pixels, bottom-left origin
  glm::vec2 position{0.0f};       // now
  glm::vec2 delta{0.0f};          // since the previous drag event (beginDrag: since the press)
};

class UIDragHandler : public Component {
public:
  // Assigned by the widget's owner; a subclass may override the virtuals instead.
  std::function<void(const PointerEventData&)> onBeginDrag, onDrag, onEndDrag;

  virtual void beginDrag(const PointerEventData& e) {
    if (onBeginDrag) onBeginDrag(e);
  }
  virtual void drag(const PointerEventData& e) {
    if (onDrag) onDrag(e);
  }
  virtual void endDrag(const PointerEventData& e) {
    if (onEndDrag) onEndDrag(e);
  }
};

}  // namespace pf
