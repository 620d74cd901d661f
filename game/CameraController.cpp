/*
 * Steers the camera through two levers, the point it follows and its own rotation. While the crowd
 * runs, OnAlliesMoving pins that point to the centre member; the scripted scenes then glide it on
 * from wherever it stands, and most of them turn the camera alongside. OnReset brings the point
 * back to the origin before the next attempt. frameFighters stands apart: it is a pure calculation
 * that uses no controller state.
 */
#include "game/CameraController.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include <cmath>

#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

pf::GameObject* CameraController::target() const { return scene().get(followingTarget); }

// Yaw is measured from +z, so x goes first into atan2: a forward of (0, 0, 1) gives 0 degrees and
// (1, 0, 0) gives 90. With no crowd movement in the scene it is 0.
float CameraController::heading() const {
  const AlliesMovement* move = AlliesMovement::Instance;
  if (!move) return 0.0f;
  return glm::degrees(std::atan2(move->ForwardDirection.x, move->ForwardDirection.z));
}

float CameraController::anchorX() const {
  return AlliesMovement::Instance ? AlliesMovement::Instance->RunningPathAnchor.x : 0.0f;
}

void CameraController::OnAlliesMoving() {
  AlliesController* crowd = alliesController ? alliesController.get() : AlliesController::Instance;
  pf::GameObject* centre = crowd ? crowd->CenterChar() : nullptr;
  pf::GameObject* t = target();
  if (!centre || !t) return;
  const glm::vec3 c = centre->transform().position();
  t->transform().setPosition({c.x, 0.0f, c.z});
}

void CameraController::OnReset() {
  pf::VirtualCamera* vc = virtualCamera.get();
  if (vc) {
    vc->gameObject().setActive(true);
    // Without damping the camera jumps to the origin together with the target. It stays that way
    // until GameMaster::followCameraPlay sets the damping to 1 at the start of a run.
    vc->damping = {0.0f, 0.0f, 0.0f};
  }
  if (pf::GameObject* t = target()) t->transform().setPosition(glm::vec3(0.0f));
  if (vc) vc->follow = followingTarget;
  pf::log::debug("checkplay: camera reset");
}

void CameraController::moveTarget(glm::vec3 to, float durationSec) {
  pf::GameObject* t = target();
  if (!t) return;
  if (pf::TweenSystem* tweens = pf::TweenSystem::of(scene())) {
    pf::MoveTween move;
    move.to = to;
    move.durationSec = durationSec;
    tweens->move(*t, move);
    return;
  }
  // A scene without a tween facility (tools) cuts straight to the shot.
  t->transform().setPosition(to);
}

void CameraController::rotateCamera(glm::vec3 eulerDeg, float durationSec) {
  pf::VirtualCamera* vc = virtualCamera.get();
  if (!vc) return;
  if (pf::TweenSystem* tweens = pf::TweenSystem::of(scene())) {
    pf::RotateTween turn;
    turn.to = eulerDeg;
    turn.durationSec = durationSec;
    tweens->rotate(vc->gameObject(), turn);
    return;
  }
  vc->transform().setEulerAngles(eulerDeg);
}

// Starts both motions and returns at once. Neither waits for the other, so their lengths may
// differ, as in the win shot's 3.5 s glide and 4 s turn.
void CameraController::shot(glm::vec3 targetTo, float moveSec, glm::vec3 cameraEuler, float rotateSec) {
  moveTarget(targetTo, moveSec);
  rotateCamera(cameraEuler, rotateSec);
}

void CameraController::RecordBattleScene() {
  const pf::GameObject* t = target();
  if (!t) return;
  // Read before the glide begins, so the shot is relative to where the target stands now: from z
  // 100 it glides to 115. A call during another glide would measure from the point reached so far.
  const float z = t->transform().position().z;
  shot({anchorX(), 10.0f, z + 15.0f}, 1.5f, {23.0f, heading(), 0.0f}, 1.5f);
}

void CameraController::RecordWinningScene() {
  const pf::GameObject* t = target();
  if (!t) return;
  const float z = t->transform().position().z;
  shot({anchorX(), -5.0f, z - 8.0f}, 3.5f, {-10.0f, heading(), 0.0f}, 4.0f);
}

void CameraController::RecordLoseScene() {
  const pf::GameObject* t = target();
  if (!t) return;
  const float z = t->transform().position().z;
  shot({anchorX(), -5.0f, z + 12.0f}, 2.0f, {10.0f, heading(), 0.0f}, 2.0f);
}

void CameraController::ShottingGateScene() {
  const pf::GameObject* t = target();
  if (!t) return;
  const float z = t->transform().position().z;
  // Closer, lower and steeper than the run's view, so the chest and the punch fill the picture
  // instead of the sky.
  shot({anchorX(), GATE_SHOT_TARGET.y, z + GATE_SHOT_TARGET.z}, 3.0f, {GATE_SHOT_PITCH_DEG, heading(), 0.0f}, 3.0f);
}

void CameraController::BonusWinningScene() {
  // The rotation and the widening start with the move, not after it.
  shot({0.0f, -5.0f, 7.0f}, 3.0f, {5.0f, 0.0f, 0.0f}, 3.0f);
  startSequence(LerpFOV());
}

void CameraController::BonusLosingScene() {
  moveTarget({0.0f, 12.0f, 0.0f}, 3.0f);
  startSequence(LerpFOV());
}

pf::Sequence CameraController::LerpFOV() {
  pf::Ref<pf::VirtualCamera> cam = virtualCamera;
  float t = 0.0f;
  for (;;) {
    // The camera can be destroyed while the sequence is suspended, so the reference is tested
    // again on each pass.
    if (!cam) co_return;
    t += time().deltaTime;
    // Half a second in, the view is 75 + 15 * 0.5 = 82.5 deg. The min keeps it at 90 through the
    // second second.
    cam->fieldOfView = 75.0f + (90.0f - 75.0f) * std::min(t, 1.0f);
    if (t >= 2.0f) co_return;
    co_await pf::nextFrame();
  }
}

void CameraController::lateUpdate() {
  if (!rotating) return;
  if (pf::VirtualCamera* vc = virtualCamera.get()) vc->transform().setEulerAngles(rotation);
}

FightFrame frameFighters(glm::vec3 a, glm::vec3 b, glm::vec3 offset, float focusHeight, float bodyHeight,
                         float fovDeg, float aspect, float fill) {
  FightFrame f;
  f.focus = 0.5f * (a + b);
  f.focus.y = focusHeight;
  const float authored = glm::length(offset);
  // A zero offset has no direction and would divide by zero below, so focus and position coincide.
  if (authored <= 0.0f) return {f.focus, f.focus};
  const glm::vec3 dir = offset / authored;
  const glm::mat4 proj = glm::perspective(glm::radians(fovDeg), aspect, 0.1f, 1000.0f);
  // Feet and head of each fighter; the picture must hold all four points.
  const glm::vec3 points[] = {a, b, a + glm::vec3(0, bodyHeight, 0), b + glm::vec3(0, bodyHeight, 0)};
  auto fits = [&](float distance) {
    const glm::mat4 view = glm::lookAt(f.focus + dir * distance, f.focus, glm::vec3(0, 1, 0));
    for (const glm::vec3& p : points) {
      // A w of zero or less puts the point level with or behind the camera, where the divide is
      // meaningless. Otherwise x/w and y/w run from -1 to 1 across the picture, so they are
      // compared with fill directly.
      const glm::vec4 c = proj * view * glm::vec4(p, 1.0f);
      if (c.w <= 0.0f || std::abs(c.x / c.w) > fill || std::abs(c.y / c.w) > fill) return false;
    }
    return true;
  };
  // Steps back a metre at a time: a few steps while the fighter walks in, none once it stands.
  float distance = authored;
  // Stops after 60 steps even if the fighters still do not fit, and the last distance is used.
  for (int i = 0; i < 60 && !fits(distance); ++i) distance += 1.0f;
  f.position = f.focus + dir * distance;
  return f;
}
