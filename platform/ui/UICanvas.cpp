/*
 * Computes the canvas scale from the screen size, returning 1 when a size is not positive because
 * the divisions and logarithms need positive input.
 */
#include "platform/ui/UICanvas.h"

#include <algorithm>
#include <cmath>

namespace pf {

float UICanvas::scaleFactor(glm::vec2 screen) const {
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
    return 1.0f;
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // Ratios of 2 and 0.5 have logs 1 and -1; at match 0.5 they blend to 0, a scale of 1, where a
  // plain average would give 1.25.
  return std::exp2(logW + (logH - logW) * std::clamp(match, 0.0f, 1.0f));
}

}  // namespace pf
