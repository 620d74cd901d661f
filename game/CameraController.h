#pragma once
// CameraController: owns the point the virtual camera follows and moves it. During the run the
// point is pinned to the crowd's centre member; at scripted moments it glides the point and
// the camera's rotation to framed shots (battle, win, lose, the final bonus's gate and its
// win/lose shots). The run's own framing (offset, pitch, the swing at the start) is the game
// master's.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace pf {
class Camera;
class VirtualCamera;
}
class AlliesController;

// Where a fight camera stands so two fighters stay in the picture: it looks at their midpoint
// (raised to focusHeight) from the direction of `offset`, at offset's length or farther, until
// both, bodyHeight tall, fit inside the middle `fill` of the picture (fovDeg vertical, aspect
// width / height). When the fighters stand where the arena was authored, this is its pose.
struct FightFrame {
  glm::vec3 focus, position;
};
FightFrame frameFighters(glm::vec3 a, glm::vec3 b, glm::vec3 offset, float focusHeight, float bodyHeight,
                         float fovDeg, float aspect, float fill = 0.85f);

class CameraController : public pf::Component {
public:
  pf::Ref<pf::VirtualCamera> virtualCamera;
  pf::ObjectRef followingTarget;  // the point the virtual camera follows
  pf::Ref<AlliesController> alliesController;
  bool rotating = false;          // while set, the camera's rotation is forced every frame
  glm::vec3 rotation{0.0f};       // the forced rotation, Euler degrees
  pf::Ref<pf::Camera> mainCam;    // the rendering camera; the HUD switches its projection

  // Every frame the crowd moves forward: the target follows the centre member along the track
  // and sideways, never up and down. An empty crowd leaves it where it is.
  void OnAlliesMoving();
  // Before each attempt: no lag while the scene is rebuilt, target at the origin, followed.
  void OnReset();

  void RecordBattleScene();
  void RecordWinningScene();
  void RecordLoseScene();
  void ShottingGateScene();
  static constexpr float GATE_SHOT_PITCH_DEG = 36.0f;
  static constexpr glm::vec3 GATE_SHOT_TARGET{0.0f, 2.0f, 29.0f};  // height, and ahead of the crowd
  void BonusWinningScene();
  void BonusLosingScene();
  // Widens the view from 75 to 90 deg within one second and holds it for another.
  pf::Sequence LerpFOV();

  uint32_t ticks() const override { return pf::TickLateUpdate; }
  void lateUpdate() override;

private:
  pf::GameObject* target() const;
  // The crowd's yaw and the x of the running path's centre line.
  float heading() const;
  float anchorX() const;
  // Tweens of the scene's tween facility with its default easing.
  void moveTarget(glm::vec3 to, float durationSec);
  void rotateCamera(glm::vec3 eulerDeg, float durationSec);
  void shot(glm::vec3 targetTo, float moveSec, glm::vec3 cameraEuler, float rotateSec);
};
