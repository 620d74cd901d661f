#include "platform/render/CameraView.h"

#include "platform/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

namespace pf {

CameraView CameraView::fromPose(const glm::mat4& cameraToWorld, float fovDeg, float aspect,
                                float nearClip, float farClip) {
  CameraView v;
  v.position = glm::vec3(cameraToWorld[3]);
  // The game's cameras look along their +z with +x on the right of the screen (the steering
  // maths relies on it); GL eye space looks along -z. Mirroring z keeps +x on the right, at the
  // price of reversing triangle winding on screen (the GL renderer sets its front face to match).
  glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
  v.view = flipZ * glm::inverse(cameraToWorld);
  v.projection = glm::perspective(glm::radians(fovDeg), aspect, nearClip, farClip);
  return v;
}

CameraView CameraView::perspective(glm::vec3 position, float pitchDeg, float yawDeg, float fovDeg,
                                   float aspect, float nearClip, float farClip) {
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), position) *
                   glm::mat4_cast(Transform::fromEulerDegrees({pitchDeg, yawDeg, 0.0f}));
  return fromPose(pose, fovDeg, aspect, nearClip, farClip);
}

}  // namespace pf
