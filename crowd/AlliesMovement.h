#pragma once
// AlliesMovement: moves the whole crowd every frame. Hold to run (15 units/s), drag sideways to
// steer, lift the finger to coast briefly to a stop. A boost pad starts a 4.2 s boost: faster,
// invulnerable, running without a finger, steering worth 1.5 times as much. The outermost
// members never leave the running path, and the members turn their bodies towards where they
// are heading. It sits on the crowd object beside AlliesController.
//
// Sideways input is queued in world units (pointer pixels / kConvertPxtoWorldUnit) and consumed
// at the current sideways speed, which accelerates per frame towards a cap that grows with the
// size of the queued input.
#include "game/Utilities.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec3.hpp>

#include <vector>

class AlliesController;
class GameMaster;

class AlliesMovement : public pf::Component {
public:
  static inline AlliesMovement* Instance = nullptr;

  pf::Ref<AlliesController> alliesController;  // found on the same object on the first frame
  // The crowd always runs along +z and steers along x; only a reset writes these.
  glm::vec3 ForwardDirection{0.0f, 0.0f, 1.0f};
  glm::vec3 RightDirection{1.0f, 0.0f, 0.0f};
  glm::vec3 RunningPathAnchor{0.0f};
  bool updatingDirection = true;
  float leftRightCheckingRange = Utilities::crowdSidewaysLimit();  // 7 units each side

  // Boost.
  float boostingTime = 0.0f;  // s into the current boost
  float kModeSpeed = 1.5f;    // sideways factor while boosting
  float kSpeedCurr = 1.0f;    // 1, or kModeSpeed during a boost

  // Sideways input and speed.
  float XAxisInput = 0.0f;             // queued sideways movement, world units
  float prePos = -10000.0f;            // pointer x at the previous frame, pixels
  float kConvertPxtoWorldUnit = 45.0f;  // pixels per unit; the stored sensitivity on frame 1
  float kcheckzero = 0.005f;           // dead zone of XAxisInput
  float kcheckpx = 2.0f;               // pixels against the queued input that count as a reversal
  float speedmoveHozi = 0.0f;          // units/s
  float maxSpeedHori = 12.5f;          // current cap, units/s
  float kIncreaseSpeedHori = 1.0f;     // current step, units/s added per frame
  float minsh = 11.0f, maxsh = 16.0f;  // cap range; the stored values on frame 1
  float minksh = 0.8f, maxksh = 2.0f;  // step range
  float mindxin = 0.05f, maxndxin = 1.0f;  // queued-input range the cap and step follow

  // Body yaw and run animation.
  glm::vec3 currRotaion{0.0f};  // degrees; only y changes
  float CurrRotationY = 0.0f;   // target yaw
  float moveAmount = 0.0f;      // run animation speed, also the coasting timer
  int count4DesreaseRot = 0;    // frames without sideways movement
  bool isPlayRunningSound = false;
  std::vector<pf::ObjectRef> speedWarpFX;  // shown during a boost

  bool Boosting() const { return boosting_; }

  // Restores the running frame. Nothing else is reset (a boost in progress carries over).
  void OnReset();
  void StartBoosting();

  // One frame's pieces, in the order update() uses them; dt is the frame time.
  void MoveVertically(float dt);
  void MoveHorizontally(float dt);
  void IncreaseSpeed();
  void CalculateRotation();
  void ChangeRotation(float dt);
  void DecreaseRotation(float dt);

  uint32_t ticks() const override { return pf::TickUpdate; }
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

private:
  void reversalCheck(float x);
  void sidewaysStep(float dt);
  // Moves every member by a world-space delta, and gives them the body yaw: gathered during
  // the frame's work and written in one pass by flush().
  void shiftMembers(glm::vec3 worldDelta);
  void applyYaw();
  float pendingX(const pf::GameObject& member) const;
  void flush(bool withSpeed);
  GameMaster* master() const;
  pf::Sequence hideWarpFXAfterBoost();

  bool boosting_ = false;
  bool inFrame_ = false;
  bool yawPending_ = false;
  bool speedSent_ = false;      // this frame's "speed" pass has run
  glm::vec3 pendingShift_{0.0f};
};
