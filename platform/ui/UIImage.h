#pragma once
// A screen image: a sprite drawn in its object's rectangle, tinted by color, optionally cut to
// a fraction (fillAmount) for bars and gauges. The front end draws it; game code only sets
// these values.
#include "platform/scene/Component.h"

#include <glm/vec4.hpp>

#include <algorithm>
#include <string>

namespace pf {

class UIImage : public Component {
public:
  std::string sprite;      // resource path of the picture; empty draws a plain rectangle
  glm::vec4 color{1.0f};   // RGBA tint, 0..1
  bool visible = true;     // drawn at all (the object's active flag still applies)
  // Nine-slice: with sliceCanvasPx > 0 the picture's outer sliceFraction (of its width and
  // height) is drawn as corners sliceCanvasPx canvas pixels wide and the rest stretches, so a
  // rounded panel keeps round corners at any size.
  float sliceFraction = 0.0f;
  float sliceCanvasPx = 0.0f;

  // Filled fraction, 0 (nothing) to 1 (whole image), measured from the left edge.
  float fillAmount() const { return fillAmount_; }
  // Values outside [0, 1] are clamped, as a fill cannot be negative or overflow its image.
  void setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

private:
  float fillAmount_ = 1.0f;
};

}  // namespace pf
