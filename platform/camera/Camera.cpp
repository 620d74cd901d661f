/*
 * Builds view and projection matrices from the object's transform and the lens fields, and uses
 * the pair both ways: worldToScreen takes a point through them to pixels, screenToWorldRay takes a
 * pixel back through their inverse. Nothing is cached, so a changed field counts from the next
 * call.
 */
#include "platform/camera/Camera.h"

#include "platform/scene/GameObject.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace pf {

namespace {

// Leaves the object's scale out, so that a scaled object does not stretch the view.
glm::mat4 poseOf(const Transform& t) {
  return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

}  // namespace

glm::mat4 Camera::viewMatrix() const {
  // Same convention as CameraView::fromPose: mirror z so the camera's +z becomes GL's -z and
  // +x stays on the right.
  const glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
  return flipZ * glm::inverse(poseOf(transform()));
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  const float a = aspect > 0.0f ? aspect : 1.0f;
  if (projection == Projection::Orthographic) {
    const float h = orthographicSize;
    return glm::ortho(-h * a, h * a, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), a, nearClip, farClip);
}

CameraView Camera::view(float aspect) const {
  CameraView v;
  v.view = viewMatrix();
  v.projection = projectionMatrix(aspect);
  v.position = transform().position();
  return v;
}

glm::vec3 Camera::worldToScreen(glm::vec3 world, glm::vec2 screenSize) const {
  const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
  const glm::vec4 eye = viewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projectionMatrix(aspect) * eye;
  // The eye looks along -z: a point 5 units ahead has eye.z = -5 and so depth 5.
  const float depth = -eye.z;
  // A perspective w of zero means the point lies in the camera's own plane, where the division has
  // no result; the screen centre stands in.
  if (clip.w == 0.0f) return {screenSize * 0.5f, depth};
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, depth};
}

Ray Camera::screenToWorldRay(glm::vec2 pixel, glm::vec2 screenSize) const {
  const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
  // Maps 0..size to -1..1: x = 480 on a 1920 wide screen gives -0.5. An empty screen counts as its
  // centre.
  const glm::vec2 ndc{screenSize.x > 0.0f ? pixel.x / screenSize.x * 2.0f - 1.0f : 0.0f,
                      screenSize.y > 0.0f ? pixel.y / screenSize.y * 2.0f - 1.0f : 0.0f};
  const glm::mat4 inv = glm::inverse(projectionMatrix(aspect) * viewMatrix());
  glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
  nearP /= nearP.w;
  farP /= farP.w;
  return {glm::vec3(nearP), glm::normalize(glm::vec3(farP - nearP))};
}

}  // namespace pf
