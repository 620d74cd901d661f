#pragma once
// What the renderer needs from a camera: where it is and its two matrices. The camera rig
// fills one of these each frame; tests and tools can build one by hand.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace pf {

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};

  // A perspective camera at `position` with `pitchDeg` down-tilt (positive looks down) and
  // `yawDeg` turn about y, looking along +z at zero angles; fovDeg is vertical.
  static CameraView perspective(glm::vec3 position, float pitchDeg, float yawDeg, float fovDeg,
                                float aspect, float nearClip = 0.3f, float farClip = 1000.0f);
  // A camera built from a world pose (rotation whose +z is the view direction).
  static CameraView fromPose(const glm::mat4& cameraToWorld, float fovDeg, float aspect,
                             float nearClip = 0.3f, float farClip = 1000.0f);
};

}  // namespace pf
