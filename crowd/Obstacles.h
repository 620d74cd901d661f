#pragma once
// The self-running obstacles: each starts its cycle of tween phases on its first frame and
// cycles until its track module is destroyed. They only move, rotate or scale their own
// objects; what kills is decided by the tags of their authored colliders.
//
// Every class builds its phases in phase(i) (targets, durations, easing, delays from the
// tuning table) and names which phase comes first in start(). Authored durations of zero or
// less are refused with one log line and leave the obstacle still.
#include "crowd/ObstaclePhase.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>

// Shared start-up of the self-running obstacles.
class CyclingObstacle : public pf::Component {
public:
  // True once the cycle was refused (bad authored values); the obstacle stays still.
  bool refused() const { return refused_; }
  // Why the authored values cannot run (empty when they can, or when the obstacle is
  // authored not to move): the content validator reports it, start() refuses it.
  virtual std::string authoringFault() const;
  virtual const char* kind() const = 0;

protected:
  // False for an obstacle authored to stand still (`moving` false and the like).
  virtual bool runs() const { return true; }
  virtual int phaseCount() const = 0;
  virtual ObstaclePhase phase(int i) const = 0;
  // Validates the phases and runs phase `first`, or logs why not and stays still.
  void begin(int first);
  PhaseCycle cycle_;

private:
  bool refused_ = false;
};

class Obstacle1_MovingPanel : public CyclingObstacle {
public:
  bool horizontalMove = false;
  float verticalMovingTime = 0.0f;
  bool movingFromLeft = false;
  bool movingFromTop = false;
  void start() override;

protected:
  const char* kind() const override { return "Obstacle1_MovingPanel"; }
  int phaseCount() const override { return 2; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle1_MovingLongBox : public CyclingObstacle {
public:
  bool moving = false;
  float movingTime = 0.0f;
  void start() override;

protected:
  bool runs() const override { return moving; }
  const char* kind() const override { return "Obstacle1_MovingLongBox"; }
  int phaseCount() const override { return 2; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle_XMovement : public CyclingObstacle {
public:
  bool moving = false;
  float movingRange = 0.0f;
  float movingTime = 0.0f;
  float stallTime = 0.0f;
  void start() override;

protected:
  bool runs() const override { return moving; }
  const char* kind() const override { return "Obstacle_XMovement"; }
  int phaseCount() const override { return 2; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle13_SpikePit : public CyclingObstacle {
public:
  float movingTime = 0.0f;
  float originalXPos = 0.0f;
  void start() override;

protected:
  const char* kind() const override { return "Obstacle13_SpikePit"; }
  int phaseCount() const override { return 2; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle5_Saw_Horizontal_Movement : public CyclingObstacle {
public:
  bool moving = false;
  bool moveFromLeft = false;
  float movementRange = 0.0f;
  void start() override;

protected:
  bool runs() const override { return moving; }
  const char* kind() const override { return "Obstacle5_Saw_Horizontal_Movement"; }
  int phaseCount() const override { return 2; }  // 0 right, 1 left
  ObstaclePhase phase(int i) const override;
};

class Obstacle2_MobileSphere : public CyclingObstacle {
public:
  bool initOnAir = false;
  void start() override;

protected:
  const char* kind() const override { return "Obstacle2_MobileSphere"; }
  int phaseCount() const override { return 3; }  // 0 up (with the stretch), 1 down, 2 squash
  ObstaclePhase phase(int i) const override;
};

class Obstacle3_ImmobileSphere : public CyclingObstacle {
public:
  void start() override { begin(0); }

protected:
  const char* kind() const override { return "Obstacle3_ImmobileSphere"; }
  int phaseCount() const override { return 2; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle4_Springs_Bounce : public CyclingObstacle {
public:
  void start() override { begin(0); }

protected:
  const char* kind() const override { return "Obstacle4_Springs_Bounce"; }
  int phaseCount() const override { return 2; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle8_SlamHammer : public CyclingObstacle {
public:
  void start() override { begin(0); }

protected:
  const char* kind() const override { return "Obstacle8_SlamHammer"; }
  int phaseCount() const override { return 2; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle9_Axe : public CyclingObstacle {
public:
  float time = 0.0f;  // the first swing's duration
  void start() override;

protected:
  const char* kind() const override { return "Obstacle9_Axe"; }
  // 0 the first swing (over `time`), then 1 right and 2 left forever.
  int phaseCount() const override { return 3; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle11_SpikeWall_Stab : public CyclingObstacle {
public:
  bool leftSide = false;
  float movementRange = 2.7f;
  void start() override;

protected:
  const char* kind() const override { return "Obstacle11_SpikeWall_Stab"; }
  int phaseCount() const override { return 2; }  // 0 retract, 1 stab
  ObstaclePhase phase(int i) const override;
};

class Obstacle16_RollingSpikeCylinder_Movement : public CyclingObstacle {
public:
  float yRange = 0.0f;
  float zRange = 0.0f;
  float phaseTime = 0.0f;
  float stallTime = 0.0f;
  void start() override { begin(0); }

protected:
  const char* kind() const override { return "Obstacle16_RollingSpikeCylinder_Movement"; }
  int phaseCount() const override { return 4; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle19_DualRotatingPendulums : public CyclingObstacle {
public:
  pf::ObjectRef rotatingPart1;
  pf::ObjectRef rotatingPart2;
  bool canRotate = true;
  void start() override;

  std::string authoringFault() const override;

protected:
  bool runs() const override { return canRotate; }
  const char* kind() const override { return "Obstacle19_DualRotatingPendulums"; }
  int phaseCount() const override { return 4; }
  ObstaclePhase phase(int i) const override;
};

class Obstacle15_SpikeBarrier_Spin : public CyclingObstacle {
public:
  void start() override { begin(0); }

protected:
  const char* kind() const override { return "Obstacle15_SpikeBarrier_Spin"; }
  int phaseCount() const override { return 4; }
  ObstaclePhase phase(int i) const override;
};

enum class spinAxis : int { x = 0, y = 1, z = 2 };

class Obstacle_SelfSpinner : public CyclingObstacle {
public:
  spinAxis spinningAxis = spinAxis::y;
  float timePerRound = 0.0f;
  bool clockwise = true;
  void start() override { begin(0); }

protected:
  const char* kind() const override { return "Obstacle_SelfSpinner"; }
  int phaseCount() const override { return 1; }
  ObstaclePhase phase(int i) const override;
};
