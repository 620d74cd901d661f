#pragma once
// TriggerButton: a pressure button on the track. The first character that steps on it (its
// collider overlaps the button's "TriggerButton" collider, a child of this object) clicks the
// button and sets off the trap: the script-driven trap elements in order, or the trap's
// animation. It fires once, however many members stand on it.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>
#include <vector>

namespace pf {
class Animator;
}
class Obstacle_Trigger_Interface;

class TriggerButton : public pf::Component {
public:
  // Which child of the button's parent holds the trap's animation controller; -1: the parent.
  int trapAnimatorIndex = -1;
  pf::Ref<pf::Animator> buttonAnimator;    // found on the first frame
  pf::Ref<pf::Animator> obstacleAnimator;  // found on the first frame, animation-driven traps
  std::vector<pf::Ref<Obstacle_Trigger_Interface>> trapElements;  // scene-set, script-driven traps
  bool usingScript = false;
  bool buttonEnabled = true;

  void start() override;
  void OnButtonTriggered();
  // Why the button cannot set off a trap (no trap element; a trapAnimatorIndex past the
  // parent's children; no animation controller there), or empty. Read by the validator on
  // modules, and logged once by start().
  std::string authoringFault() const;

private:
  pf::GameObject* trapHolder() const;
};
