#pragma once
// A scrolling panel: dragging anywhere on it (or on a widget in it) moves its content along the
// allowed axes, held so the content always covers the panel where it is larger than it. Put a
// UIMask on the same object so the content is cut to the panel. A drag on a button in the list
// scrolls and does not tap it (UIEventSystem turns the press into the drag).
#include "platform/scene/ObjectRef.h"
#include "platform/ui/UIDragHandler.h"

namespace pf {

class UIScrollRect : public UIDragHandler {
public:
  ObjectRef content;  // a UIRect under this object, moved by its anchored position
  bool horizontal = false;
  bool vertical = true;

  // The content follows the finger from where it went down, including the few pixels it took
  // to tell the drag from a tap.
  void beginDrag(const PointerEventData& e) override;
  void drag(const PointerEventData& e) override;
  // Moves the content by a change in screen pixels, held within the limits.
  void scrollBy(glm::vec2 screenDelta);
};

}  // namespace pf
