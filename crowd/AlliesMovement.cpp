#include "crowd/AlliesMovement.h"

#include "crowd/AllyTroopAnimator.h"
#include "crowd/AlliesController.h"
#include "game/GameMaster.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "progression/PlayerPrefsUtil.h"

#include <algorithm>
#include <cmath>

namespace {
// prePos before any pointer was seen; a held pointer with no down edge yet (the run started
// under a finger) must not read it as a 10,000-pixel drag.
constexpr float kNoPointerYet = -10000.0f;
constexpr float kCoastSpeed = 2.0f;         // units/s after the finger is lifted
constexpr float kStraightenRate = 150.0f;   // deg/s of yaw lost without sideways input
constexpr float kTurnRate = 120.0f;         // deg/s towards the target yaw
constexpr float kTurnBackRate = 360.0f;     // deg/s when the target is on the other side
}  // namespace

void AlliesMovement::awake() { pf::claimInstance(Instance, this); }

void AlliesMovement::onDestroy() { pf::releaseInstance(Instance, this); }

void AlliesMovement::start() {
  OnReset();
  alliesController = gameObject().getComponent<AlliesController>();
  const int sensitivity = PlayerPrefsUtil::sensitivity();
  if (sensitivity > 0) {
    kConvertPxtoWorldUnit = static_cast<float>(sensitivity);
  } else {
    // A zero or negative remote value would divide the drag by zero (or steer backwards).
    pf::log::warn("checkrun: stored sensitivity {} is not positive, keeping {}", sensitivity,
                  kConvertPxtoWorldUnit);
  }
  minsh = static_cast<float>(PlayerPrefsUtil::minVelocityHoz());
  maxsh = static_cast<float>(PlayerPrefsUtil::maxVelocityHoz());
  if (minsh >= maxsh) maxsh = minsh + 1.0f;
}

void AlliesMovement::OnReset() {
  ForwardDirection = {0.0f, 0.0f, 1.0f};
  RightDirection = {1.0f, 0.0f, 0.0f};
  RunningPathAnchor = {0.0f, 0.0f, 0.0f};
  updatingDirection = true;
  pf::log::debug("checkplay: movement reset");
}

GameMaster* AlliesMovement::master() const { return GameMaster::Instance; }

void AlliesMovement::update() {
  GameMaster* gm = master();
  if (!gm || gm->gameStates != GAME_STATES::INGAME || gm->ingameStates != INGAME_STATES::USUAL_BEHAVIOR)
    return;
  const pf::Pointer& pointer = scene().input().pointer();
  const float x = pointer.position.x;
  const float dt = time().deltaTime;
  inFrame_ = true;
  speedSent_ = false;

  if (pointer.down) {
    moveAmount = 1.0f;
    prePos = x;
    XAxisInput = 0.0f;
    speedmoveHozi = 0.0f;
  } else if (pointer.up) {
    isPlayRunningSound = false;
    XAxisInput = 0.0f;
    speedmoveHozi = 0.0f;
    prePos = x;
  }
  if (pointer.held && prePos == kNoPointerYet) prePos = x;

  if (!pointer.held) DecreaseRotation(dt);

  if (boosting_) {
    MoveVertically(dt);
    if (pointer.held && !pointer.overUI) {
      reversalCheck(x);
      XAxisInput += (x - prePos) * 1.5f / kConvertPxtoWorldUnit;
      prePos = x;
      sidewaysStep(dt);
    }
    boostingTime += dt;
    if (boostingTime >= Utilities::BOOSTING_DURATION) {
      boosting_ = false;
      kSpeedCurr = 1.0f;
      if (AlliesController* crowd = alliesController.get()) crowd->UpdateCrowdImmortalityStatus(false);
    }
    flush(true);  // the camera follows the centre member's new place
    gm->OnAlliesMoving(true, true);
  } else if (!pointer.held || pointer.overUI) {
    // Coasting: a short run-out at walking pace while the animation winds down.
    moveAmount -= dt;
    if (moveAmount <= 0.0f) {
      moveAmount = 0.0f;
    } else {
      shiftMembers(ForwardDirection * (kCoastSpeed * dt));
      flush(true);
      gm->OnAlliesMoving(true, false);
    }
    DecreaseRotation(dt);
  } else {
    reversalCheck(x);
    XAxisInput += (x - prePos) / kConvertPxtoWorldUnit;
    prePos = x;
    MoveVertically(dt);
    sidewaysStep(dt);
    flush(true);
    gm->OnAlliesMoving(true, false);
  }
  inFrame_ = false;
  // Every member's animation float "speed" = moveAmount, and what is still pending (the yaw
  // straightened after coasting); usually already done in the pass before the camera moved.
  if (!speedSent_ || yawPending_ || pendingShift_ != glm::vec3(0.0f)) flush(true);
}

void AlliesMovement::reversalCheck(float x) {
  const float dx = x - prePos;
  if (XAxisInput < -kcheckzero && dx > kcheckpx) {
    XAxisInput = 0.0f;
    currRotaion.y = -2.0f;
    pf::log::info("checkrun: change dir1");
  } else if (XAxisInput > kcheckzero && dx < -kcheckpx) {
    XAxisInput = 0.0f;
    currRotaion.y = 2.0f;
    pf::log::info("checkrun: change dir2");
  }
}

void AlliesMovement::sidewaysStep(float dt) {
  if (XAxisInput > kcheckzero || XAxisInput < -kcheckzero) {
    MoveHorizontally(dt);
  } else {
    ++count4DesreaseRot;
    DecreaseRotation(dt);
  }
}

void AlliesMovement::MoveVertically(float dt) {
  AlliesController* crowd = alliesController.get();
  const size_t n = crowd ? crowd->memberCount() : 0;
  if (n == 0) return;
  const float speed = boosting_ ? Utilities::CROWD_BOOSTED_MOVING_SPEED : Utilities::CROWD_STANDARD_MOVING_SPEED;
  shiftMembers(ForwardDirection * (speed * dt));
  if (!inFrame_) flush(false);
  // The animation speed settles once per member, so a larger crowd settles faster; the loop
  // stops as soon as the value is at its resting point.
  for (size_t i = 0; i < n; ++i) {
    if (boosting_) {
      if (moveAmount >= 2.0f) break;
      moveAmount = std::min(2.0f, moveAmount + dt);
    } else if (moveAmount > 1.0f) {
      moveAmount = std::max(1.0f, moveAmount - 0.05f);
    } else if (moveAmount < 1.0f) {
      moveAmount = std::min(1.0f, moveAmount + 0.1f);
    } else {
      break;
    }
  }
}

void AlliesMovement::MoveHorizontally(float dt) {
  AlliesController* crowd = alliesController.get();
  float s = 0.0f;
  if (XAxisInput < -kcheckzero) {
    count4DesreaseRot = 0;
    IncreaseSpeed();
    const float limit =
        PlayerPrefsUtil::IsMoveFollowATouch() == 1 ? PlayerPrefsUtil::maxMoveWhen1() : speedmoveHozi * dt;
    CalculateRotation();
    s = std::max(XAxisInput, -limit);
    XAxisInput -= s;
    const float bound = RunningPathAnchor.x - leftRightCheckingRange;
    if (pf::GameObject* left = crowd ? crowd->LeftChar() : nullptr) {
      const float lx = pendingX(*left);
      if (lx + s <= bound) {
        s = bound - lx;
        XAxisInput = 0.0f;
        currRotaion.y *= 0.5f;
      }
    }
    if (XAxisInput >= -kcheckzero) XAxisInput = 0.0f;
  } else if (XAxisInput > kcheckzero) {
    count4DesreaseRot = 0;
    IncreaseSpeed();
    const float limit =
        PlayerPrefsUtil::IsMoveFollowATouch() == 1 ? PlayerPrefsUtil::maxMoveWhen1() : speedmoveHozi * dt;
    CalculateRotation();
    s = std::min(XAxisInput, limit);
    XAxisInput -= s;
    const float bound = RunningPathAnchor.x + leftRightCheckingRange;
    if (pf::GameObject* right = crowd ? crowd->RightChar() : nullptr) {
      const float rx = pendingX(*right);
      if (rx + s >= bound) {
        s = bound - rx;
        XAxisInput = 0.0f;
        currRotaion.y *= 0.5f;
      }
    }
    if (XAxisInput < kcheckzero) XAxisInput = 0.0f;
  }
  ChangeRotation(dt);
  if (s >= 0.3f || s <= -0.3f) moveAmount = 2.0f;
  shiftMembers(RightDirection * s);
  applyYaw();
  if (!inFrame_) flush(false);
}

void AlliesMovement::IncreaseSpeed() {
  const float m = std::fabs(XAxisInput);
  float cap, step;
  if (m <= mindxin) {
    cap = minsh;
    step = minksh;
  } else if (m >= maxndxin) {
    cap = maxsh;
    step = maxksh;
  } else {
    const float t = (m - mindxin) / (maxndxin - mindxin);
    cap = minsh + (maxsh - minsh) * t;
    step = minksh + (maxksh - minksh) * t;
  }
  maxSpeedHori = cap;
  kIncreaseSpeedHori = step;
  // Per frame, not scaled by dt: the sideways speed ramps up over a few frames.
  const float effectiveCap = kSpeedCurr * cap;
  if (speedmoveHozi < effectiveCap) {
    if (speedmoveHozi < 0.25f * cap && step >= 1.0f)
      speedmoveHozi += 0.8f * step;
    else
      speedmoveHozi += step;
  }
  speedmoveHozi = std::min(speedmoveHozi, effectiveCap);
}

void AlliesMovement::CalculateRotation() {
  if (std::fabs(XAxisInput) <= kcheckzero) {
    CurrRotationY = 0.0f;
    return;
  }
  float y = 60.0f * XAxisInput;
  if (y > 70.0f)
    y = 70.0f;
  else if (y < -70.0f)
    y = -70.0f;
  else if (XAxisInput > 0.0f && y < 25.0f)
    y = 25.0f;
  else if (XAxisInput < 0.0f && y > -25.0f)
    y = -25.0f;
  CurrRotationY = y;
}

void AlliesMovement::ChangeRotation(float dt) {
  float& yaw = currRotaion.y;
  const float target = CurrRotationY;
  if (yaw > target) {
    const float rate = (target < 0.0f && yaw > 0.0f) ? kTurnBackRate : kTurnRate;
    yaw = std::max(target, yaw - rate * dt);
  } else if (yaw < target) {
    const float rate = (target > 0.0f && yaw < 0.0f) ? kTurnBackRate : kTurnRate;
    yaw = std::min(target, yaw + rate * dt);
  }
}

void AlliesMovement::DecreaseRotation(float dt) {
  float& yaw = currRotaion.y;
  if (yaw > 0.0f)
    yaw = std::max(0.0f, yaw - kStraightenRate * dt);
  else if (yaw < 0.0f)
    yaw = std::min(0.0f, yaw + kStraightenRate * dt);
  else
    return;
  applyYaw();
  if (!inFrame_) flush(false);
}

void AlliesMovement::StartBoosting() {
  for (pf::ObjectRef r : speedWarpFX)
    if (pf::GameObject* fx = scene().get(r)) fx->setActive(true);
  startSequence(hideWarpFXAfterBoost());
  if (AlliesController* crowd = alliesController.get()) crowd->UpdateCrowdImmortalityStatus(true);
  boostingTime = 0.0f;
  boosting_ = true;
  kSpeedCurr = kModeSpeed;
}

pf::Sequence AlliesMovement::hideWarpFXAfterBoost() {
  co_await pf::waitSeconds(Utilities::BOOSTING_DURATION);
  for (pf::ObjectRef r : speedWarpFX)
    if (pf::GameObject* fx = scene().get(r)) fx->setActive(false);
}

// The frame's moves are gathered and written to the members in one pass at the end of the
// frame's work (members are scattered in memory: one pass instead of three). Nothing reads a
// member between the pieces except the path clamp, which adds the pending shift itself.
void AlliesMovement::shiftMembers(glm::vec3 worldDelta) { pendingShift_ += worldDelta; }

void AlliesMovement::applyYaw() { yawPending_ = true; }

float AlliesMovement::pendingX(const pf::GameObject& member) const {
  return member.transform().position().x + pendingShift_.x;
}

void AlliesMovement::flush(bool withSpeed) {
  AlliesController* crowd = alliesController.get();
  const bool move = pendingShift_ != glm::vec3(0.0f);
  if (!crowd || (!move && !yawPending_ && !withSpeed)) {
    pendingShift_ = glm::vec3(0.0f);
    yawPending_ = false;
    return;
  }

  // Members are direct children of the crowd object: one conversion of the shift into the
  // crowd's space, then a plain add per member.
  const glm::vec3 local = glm::vec3(transform().worldToLocal() * glm::vec4(pendingShift_, 0.0f));
  const glm::quat yaw = pf::Transform::fromEulerDegrees(currRotaion);
  const auto& members = crowd->AlliesCrowd();
  const auto& animators = crowd->CharacterAnimators();
  for (size_t i = 0; i < members.size(); ++i) {
    pf::Transform& t = members[i]->transform();
    if (move) t.localPosition += local;
    if (yawPending_) t.localRotation = yaw;
    if (withSpeed && animators[i]) animators[i]->SetSpeed(moveAmount);
  }
  pendingShift_ = glm::vec3(0.0f);
  yawPending_ = false;
  speedSent_ |= withSpeed;
}
