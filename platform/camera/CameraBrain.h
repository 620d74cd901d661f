#pragma once
// Puts the rendering camera where the live virtual camera is. Sits on the object of the
// pf::Camera it drives and runs in the scene's Late phase, after every lateUpdate, so shots and
// forced rotations set in lateUpdate are seen the same frame. Every enabled virtual camera is
// moved (followers keep their damping state while another camera is shown); the one with the
// highest priority (ties: the most recently enabled) is copied. Switching cameras cuts; there
// is no blend.
#include "platform/scene/Component.h"
#include "platform/scene/SceneSystem.h"

namespace pf {

class Camera;
class VirtualCamera;

class CameraBrain : public Component, public SceneSystem {
public:
  bool ignoreTimeScale = false;  // damping on real time (slow motion would slow the follow)

  VirtualCamera* liveCamera() const;

  void onEnable() override;
  void onDisable() override;

  SystemPhase phase() const override { return SystemPhase::Late; }
  void step(Scene& scene, float dt, float unscaledDt) override;
};

}  // namespace pf
