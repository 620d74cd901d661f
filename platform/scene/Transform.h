#pragma once
// Position, rotation and scale of a scene object relative to its parent. y is up and the
// track runs along +z. World values are derived from the parent chain on demand. A pass that
// reads many world matrices at once while nothing moves (the render list) takes a fresh
// `WorldPass` stamp and asks `worldMatrix(pass)`: each object's matrix is then computed once per
// pass, from its parent's cached one, with the same products as localToWorld().
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace pf {

class GameObject;

// A transform's world values cached for one pass (kept at the end of its object, away from the
// pose that every frame reads and writes).
struct PassCache {
  uint32_t stamp = 0;  // 0: never cached (passes start at 1)
  glm::vec3 scale{1.0f};
  glm::mat4 world{1.0f};
};

class Transform {
public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }

  // Local pose.
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  // Euler angles in degrees, applied z, then x, then y (yaw last), as the game's angles expect.
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(glm::vec3 degrees);
  glm::vec3 eulerAngles() const;
  void setEulerAngles(glm::vec3 degrees);

  // World pose.
  glm::vec3 position() const;
  void setPosition(glm::vec3 world);
  glm::quat rotation() const;
  void setRotation(glm::quat world);
  glm::vec3 lossyScale() const;
  glm::mat4 localToWorld() const;
  // A stamp for one pass of cached world reads; every call gives a new one. The local poses
  // must not change while a stamp is in use.
  static uint32_t newWorldPass();
  // localToWorld(), bit for bit, cached for the pass: parents are computed once per pass.
  const glm::mat4& worldMatrix(uint32_t pass) const;
  // lossyScale() cached the same way.
  const glm::vec3& worldScale(uint32_t pass) const;
  glm::mat4 worldToLocal() const;
  glm::vec3 transformPoint(glm::vec3 local) const;
  glm::vec3 inverseTransformPoint(glm::vec3 world) const;
  glm::vec3 forward() const;  // +z of this object in world space
  glm::vec3 right() const;
  glm::vec3 up() const;
  void translate(glm::vec3 delta) { localPosition += delta; }
  void lookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

  // Hierarchy.
  Transform* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Transform* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  size_t siblingIndex() const;
  // Re-parents at once. With keepWorldPose the world pose is kept; otherwise the local pose is.
  void setParent(Transform* newParent, bool keepWorldPose = true);
  bool isChildOf(const Transform* ancestor) const;

  static glm::quat fromEulerDegrees(glm::vec3 degrees);
  static glm::vec3 toEulerDegrees(glm::quat q);

private:
  friend class Scene;
  void adoptChild(Transform* child);
  void refreshPass(uint32_t pass) const;
  PassCache& cache() const;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace pf
