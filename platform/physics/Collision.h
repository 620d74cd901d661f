#pragma once
// What a collision callback receives: the other collider and the touching
// points of one physics step. Built by the world after the step; valid only
// during the callback.
#include <glm/vec3.hpp>

#include <vector>

namespace pf {

class Collider;
class GameObject;

struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{
      0.0f}; // unit, pointing from the other collider towards the receiver
  float separation = 0.0f; // negative while penetrating
};

struct Collision {
  Collider *other = nullptr;
  GameObject *otherObject = nullptr;
  std::vector<ContactPoint> contacts; // empty on exit
  glm::vec3 relativeVelocity{
      0.0f}; // other body's velocity minus the receiver's
};

struct RaycastHit {
  Collider *collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

} // namespace pf
