/*
 * Gives the different kinds of tween one shape, begin and then apply with progress and cycle, so
 * the code driving them need not know what is animated. Constructors only copy settings out of a
 * descriptor; start values wait until begin. The free functions carry the Local or World choice
 * for position and rotation, while ValueTrack works through callbacks and ignores the object.
 */
#pragma once
// The animated properties behind TweenSystem's builders: each reads its start values when the
// tween starts and writes the eased value each step. Internal to platform/tween.
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

#include <glm/gtc/quaternion.hpp>

#include <functional>

namespace pf {

// Reads the position in the given space.
glm::vec3 positionIn(const Transform& t, Space space);
// Use the same space as for the matching read: the tracks compute in the coordinates they sampled,
// and a local value written as a world one would be misplaced under a moved parent.
void setPositionIn(Transform& t, Space space, glm::vec3 p);
glm::quat rotationIn(const Transform& t, Space space);
void setRotationIn(Transform& t, Space space, glm::quat q);
// Replaces the masked components of `current` by those of `value`.
glm::vec3 masked(glm::vec3 current, glm::vec3 value, uint8_t axes);

class MoveTrack final : public TweenTrack {
public:
  explicit MoveTrack(const MoveTween& d) : to_(d.to), space_(d.space), relative_(d.relative), axes_(d.axes) {}
  void begin(GameObject* obj) override;
  void apply(GameObject* obj, float p, int cycle) override;

private:
  // to_ is an offset when relative_ is set, otherwise the target itself. from_ and end_ are
  // placeholders until begin fills them.
  glm::vec3 to_, from_{0.0f}, end_{0.0f};
  Space space_;
  bool relative_;
  uint8_t axes_;
};

class ScaleTrack final : public TweenTrack {
public:
  explicit ScaleTrack(const ScaleTween& d) : to_(d.to), relative_(d.relative), axes_(d.axes) {}
  void begin(GameObject* obj) override;
  void apply(GameObject* obj, float p, int cycle) override;

private:
  glm::vec3 to_, from_{1.0f}, end_{1.0f};
  bool relative_;
  uint8_t axes_;
};

class RotateTrack final : public TweenTrack {
public:
  RotateTrack(TweenSystem& sys, const RotateTween& d)
      : sys_(&sys), to_(d.to), space_(d.space), mode_(d.mode), relative_(d.relative) {}
  void begin(GameObject* obj) override;
  void apply(GameObject* obj, float p, int cycle) override;

private:
  // Not owned; begin and apply both call through it, so the system must still exist whenever they
  // run.
  TweenSystem* sys_;
  glm::vec3 to_;
  Space space_;
  RotateMode mode_;
  bool relative_;
  // glm::quat takes w first, so these start as the identity rotation.
  glm::quat fromQ_{1, 0, 0, 0}, toQ_{1, 0, 0, 0};
  glm::vec3 fromEuler_{0.0f}, toEuler_{0.0f};
};

class JumpTrack final : public TweenTrack {
public:
  // A count below 1 is raised to 1; with 0 hops the arc height in apply would be zero throughout.
  explicit JumpTrack(const JumpTween& d)
      : to_(d.to), power_(d.power), count_(d.count < 1 ? 1 : d.count), space_(d.space), relative_(d.relative) {}
  void begin(GameObject* obj) override;
  void apply(GameObject* obj, float p, int cycle) override;

private:
  glm::vec3 to_, from_{0.0f}, end_{0.0f};
  float power_;
  int count_;
  Space space_;
  bool relative_;
};

class PathTrack final : public TweenTrack {
public:
  explicit PathTrack(const PathTween& d)
      : points_(d.points), type_(d.type), resolution_(d.resolution), space_(d.space) {}
  void begin(GameObject* obj) override;
  void apply(GameObject* obj, float p, int cycle) override;

private:
  // The waypoints without the start position, which begin puts in front when it builds path_.
  std::vector<glm::vec3> points_;
  PathType type_;
  int resolution_;
  Space space_;
  TweenPath path_;
};

// T needs + and - and must accept a float factor on either side, since apply uses both cycle *
// delta and base * (1 - p).
template <typename T>
class ValueTrack final : public TweenTrack {
public:
  explicit ValueTrack(const ValueTween<T>& d) : from_(d.from), to_(d.to), setter_(d.setter), getter_(d.getter) {}
  void begin(GameObject*) override {
    // A getter takes precedence over the descriptor's from value, so the tween starts at whatever
    // the value is when it begins.
    if (getter_) from_ = getter_();
  }
  void apply(GameObject*, float p, int cycle) override {
    const T delta = to_ - from_;
    const T base = from_ + static_cast<float>(cycle) * delta;
    const T end = cycle == 0 ? to_ : base + delta;
    if (setter_) setter_(base * (1.0f - p) + end * p);
  }

private:
  T from_, to_;
  std::function<void(const T&)> setter_;
  std::function<T()> getter_;
};

// A delayed call has nothing to animate.
class NoTrack final : public TweenTrack {
public:
  void begin(GameObject*) override {}
  void apply(GameObject*, float, int) override {}
};

}  // namespace pf
