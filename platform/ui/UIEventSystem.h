#pragma once
// Routes the pointer to the screen widgets once per frame, in the Input phase (before the
// behaviours' update), so every widget sees one consistent story of each touch:
//
//   down    the topmost input widget under the finger is pressed. A button only shows its
//           pressed look and runs onPointerDown (press animations); a slider takes the value
//           under the finger.
//   move    a slider follows the finger. Anything else becomes a drag once the finger is
//           dragThreshold() from where it went down: the nearest UIDragHandler at or above the
//           pressed widget gets beginDrag, then drag on every move, and the press is cancelled.
//   up      a drag ends (endDrag); otherwise a button still pressed clicks once, if the finger
//           is released over that same button.
//
// A swipe therefore never also taps the tile under the finger, and one tap is one action. It
// also keeps the pointer's overUI flag: true over an input widget, and for the whole of a
// touch that began on one, so the game never steers with a finger that pressed a button.
//
// Owned by whoever sets up the scene (like the tween system); registers itself with the scene
// and must be destroyed before it.
#include "platform/render/UiLayout.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/SceneSystem.h"
#include "platform/ui/UIDragHandler.h"

#include <glm/vec2.hpp>

#include <vector>

namespace pf {

class UIEventSystem final : public SceneSystem {
public:
  explicit UIEventSystem(Scene& scene);
  ~UIEventSystem() override;
  UIEventSystem(const UIEventSystem&) = delete;
  UIEventSystem& operator=(const UIEventSystem&) = delete;

  static UIEventSystem* of(const Scene& scene);

  // How far a pressed finger moves before the touch is a drag, not a tap: the larger of a
  // fixed number of screen pixels and a share of the screen's shorter side (a finger's
  // wobble grows with the pixel density).
  float dragThresholdPx = 12.0f;
  float dragThresholdFraction = 0.02f;
  float dragThreshold(const Scene& scene) const;

  // The widget the current touch pressed (null between touches or after it was cancelled).
  GameObject* pressedObject() const;
  bool isDragging() const { return dragging_; }

  SystemPhase phase() const override { return SystemPhase::Input; }
  void step(Scene& scene, float dt, float unscaledDt) override;

private:
  void press(Scene& scene, glm::vec2 at);
  void hold(Scene& scene, glm::vec2 at);
  void release(Scene& scene, glm::vec2 at);
  void cancelPress(Scene& scene);
  const UiNode* nodeOf(const GameObject* obj) const;

  Scene* scene_;
  std::vector<UiNode> nodes_;
  ObjectRef pressed_;      // the widget pressed by the current touch
  ObjectRef dragTarget_;   // the object holding the UIDragHandler being dragged
  bool touchOnUi_ = false;  // the current touch began on an input widget
  bool dragging_ = false;
  glm::vec2 pressAt_{0.0f}, lastAt_{0.0f};
};

}  // namespace pf
