/*
 * Keeps the slider's value in range and mirrors it on the fill and handle. The setters end in
 * assign, which refreshes only when the value differs, so editing minValue or maxValue alone moves
 * nothing on screen.
 */
#include "platform/ui/UISlider.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cmath>

namespace pf {

bool UISlider::assign(float v) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through std::clamp and never compare equal to value_, so it is replaced first.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return false;
  value_ = v;
  refresh();
  return true;
}

void UISlider::setValue(float v) {
  if (assign(v) && onValueChanged) onValueChanged(value_);
}

void UISlider::setValueWithoutNotify(float v) { assign(v); }

float UISlider::normalizedValue() const {
  const float span = maxValue - minValue;
  // Works for a reversed range too: with minValue 10, maxValue 0 and value 8 it gives -2 / -10 =
  // 0.2.
  return span == 0.0f ? 0.0f : std::clamp((value_ - minValue) / span, 0.0f, 1.0f);
}

void UISlider::setFromPointer(float x, float minX, float maxX) {
  if (!interactable || maxX <= minX) return;
  setNormalizedValue(std::clamp((x - minX) / (maxX - minX), 0.0f, 1.0f));
}

void UISlider::refresh() {
  const float t = normalizedValue();
  if (GameObject* f = scene().get(fill))
    if (auto* img = f->getComponent<UIImage>()) img->setFillAmount(t);
  if (GameObject* h = scene().get(handle))
    if (auto* r = h->getComponent<UIRect>()) r->anchorMin.x = r->anchorMax.x = t;
}

}  // namespace pf
