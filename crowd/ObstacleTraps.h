#pragma once
// Trap elements that a pressure button starts, the obstacles that fire on their own trigger
// (bear trap, rolling ball, fragile obstacle), and the marker classes that only label
// authored objects.
#include "crowd/ObstaclePhase.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/tween/TweenPath.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace pf {
class Animator;
class Rigidbody;
}  // namespace pf

// Base of every trap element a pressure button can start.
class Obstacle_Trigger_Interface : public pf::Component {
public:
  virtual void ChangeTrapStatus() {}
};

// Stabbing spikes: stab up, retract, wait, stab again. Spikes authored with `stabbing` false
// only start when their button fires; a button on running spikes adds a second cycle.
class Obstacle12_StabbingSpikes_Stab : public Obstacle_Trigger_Interface {
public:
  bool stabbing = true;
  void start() override;
  void ChangeTrapStatus() override;

private:
  void stab();
  PhaseCycle cycle_;
  bool checked_ = false, refused_ = false;
};

// A closed spiked barrier that swings open once by 80 degrees net and stays open.
class Obstacle15_SpikeBarrier_Open : public Obstacle_Trigger_Interface {
public:
  bool startRotateCloclwise = false;
  void ChangeTrapStatus() override;

private:
  PhaseCycle cycle_;
  bool fired_ = false;
};

// A hidden saw that rises, slides across and sinks again, once.
class Obstacle5_Saw_ManualTrigger : public Obstacle_Trigger_Interface {
public:
  void ChangeTrapStatus() override;

private:
  PhaseCycle cycle_;
  bool fired_ = false;
};

// A trap moved by its own animation (state "Obstacle22").
class Obstacle22 : public Obstacle_Trigger_Interface {
public:
  pf::Ref<pf::Animator> anim;
  void ChangeTrapStatus() override;
};

// A boxing glove on a spring that punches (state "Obs_BoxingHit" on its own controller).
class Obstacle_Boxing : public Obstacle_Trigger_Interface {
public:
  pf::ObjectRef springs;
  void ChangeTrapStatus() override;
};

// Snaps shut on whatever enters it, once; a button cannot fire it.
class Obstacle31_BearTrap : public Obstacle_Trigger_Interface {
public:
  pf::Ref<pf::Animator> animator;
  void ChangeTrapStatus() override {}
  void DisableCollider() {}
  void onTriggerEnter(pf::Collider& other) override;
};

// A ball that, when the crowd first reaches its trigger, rolls to its first path marker and
// then along the path through the others.
class Obstacle_RollingBall : public pf::Component {
public:
  pf::ObjectRef theBall;
  std::vector<pf::ObjectRef> tranPaths;
  pf::PathType pathType = pf::PathType::Linear;
  float duration = 3.0f;
  std::vector<glm::vec3> pos;
  bool triggered = false;

  void onTriggerEnter(pf::Collider& other) override;
  // Why it cannot roll (no ball, no marker, no time), or empty; the validator reports it.
  std::string authoringFault() const;

private:
  void rollAlongPath();
};

// Knocked forward and up by the first character that runs into it.
class FragileObstacle : public pf::Component {
public:
  pf::Ref<pf::Rigidbody> rig;
  void onTriggerEnter(pf::Collider& other) override;
};

// Markers: they only label authored objects.
class Obstacle5_Saw_GoAround : public pf::Component {};
class Obstacle30_BoxingStuff : public pf::Component {
public:
  std::vector<pf::ObjectRef> boxings;
};
