#pragma once
// A horizontal slider: the object's rectangle is the track; pressing on it and dragging sets
// the value from the finger's x, from minValue at the left edge to maxValue at the right. A
// slider keeps the finger it was pressed with: dragging it never turns into a page swipe.
// The value shows on an optional fill image (its fill amount) and handle (a widget whose
// anchors follow the value along the track).
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <functional>

namespace pf {

class UISlider : public Component {
public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  ObjectRef fill;    // UIImage whose fill amount shows the value
  ObjectRef handle;  // UIRect placed at the value along the track
  // Called once per change of value (not when a set leaves it unchanged).
  std::function<void(float)> onValueChanged;

  float value() const { return value_; }
  // Clamped to [minValue, maxValue] (and rounded with wholeNumbers).
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }
  // The pointer at screen x on a track spanning [minX, maxX] (screen pixels).
  void setFromPointer(float x, float minX, float maxX);

  void onEnable() override { refresh(); }

private:
  bool assign(float v);
  void refresh();
  float value_ = 0.0f;
};

}  // namespace pf
