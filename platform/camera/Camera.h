#pragma once
// The rendering camera: looks along its object's +z with +x to the right of the screen (the
// steering maths relies on it), y up. Screen points are pixels with the origin bottom-left, as
// the pointer reports them.
#include "platform/render/CameraView.h"
#include "platform/scene/Component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace pf {

enum class Projection { Perspective, Orthographic };

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
public:
  Projection projection = Projection::Perspective;
  float fieldOfView = 60.0f;       // vertical, degrees (perspective)
  float orthographicSize = 5.0f;   // half the view height in world units (orthographic)
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec4 clearColor{0.19f, 0.3f, 0.47f, 1.0f};

  // World to eye space (GL convention: the eye looks along its -z).
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix(float aspect) const;
  // What the renderer takes; aspect is width / height.
  CameraView view(float aspect) const;

  // Pixel x, y and the distance in front of the camera along its view axis (negative: behind).
  glm::vec3 worldToScreen(glm::vec3 world, glm::vec2 screenSize) const;
  // The ray from the near plane through a pixel, into the scene.
  Ray screenToWorldRay(glm::vec2 pixel, glm::vec2 screenSize) const;
};

}  // namespace pf
