/*
 * Joins the scene's systems while enabled. Each step first moves the virtual cameras, then chooses
 * the live one and copies its pose and field of view to this object, so what is copied already
 * belongs to the current frame.
 */
#include "platform/camera/CameraBrain.h"

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Scene.h"

#include <vector>

namespace pf {

void CameraBrain::onEnable() { scene().addSystem(this); }

void CameraBrain::onDisable() { scene().removeSystem(this); }

VirtualCamera* CameraBrain::liveCamera() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* vc : SceneRegistry<VirtualCamera>::activeIn(scene())) {
    if (!vc->isActiveAndEnabled() || vc->gameObject().isPendingDestroy()) continue;
    if (!best || vc->priority > best->priority ||
        (vc->priority == best->priority && vc->enabledOrder() > best->enabledOrder()))
      best = vc;
  }
  return best;
}

void CameraBrain::step(Scene& s, float dt, float unscaledDt) {
  // A copy: a lookAt or follow never enables cameras, but the list must not shift under us.
  const std::vector<VirtualCamera*> cams = SceneRegistry<VirtualCamera>::activeIn(s);
  const float d = ignoreTimeScale ? unscaledDt : dt;
  for (VirtualCamera* vc : cams) vc->updatePose(d);

  VirtualCamera* live = liveCamera();
  // With no live camera the object keeps its last pose and field of view.
  if (!live) return;
  Transform& t = transform();
  t.setPosition(live->transform().position());
  t.setRotation(live->transform().rotation());
  // The pose is copied even if the object has no Camera; only the field of view needs one.
  if (Camera* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = live->fieldOfView;
}

}  // namespace pf
