#include "platform/ui/UIButton.h"

namespace pf {

void UIButton::click() {
  // A listener may add listeners or disable the button; run the ones present at the click.
  const auto current = listeners_;
  for (const auto& fn : current)
    if (fn) fn();
}

}  // namespace pf
