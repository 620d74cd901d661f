#pragma once
// AllyTroopAnimator: holds a crowd character's animation controller and its boxing gloves
// (hidden until the end battle). The crowd movement sets the run speed through it every frame.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <vector>

namespace pf {
class Animator;
}
class AllyStatus;

class AllyTroopAnimator : public pf::Component {
public:
  pf::Ref<pf::Animator> selfAnimator;  // scene-set
  pf::Ref<AllyStatus> allyStatus;      // found on the first frame
  std::vector<pf::ObjectRef> gloves;   // scene-set

  // Shows every glove (end battle, final bonus).
  void ActiveGloves();
  // The animation float "speed". Sent on to the animator only when it changes: the crowd sets
  // it for every member every frame and it rarely moves.
  void SetSpeed(float speed);
  pf::Animator* animator() const;

  void awake() override;
  void start() override;

private:
  void hideGloves();
  float lastSpeed_ = -1.0f;
};
