#pragma once
// The tween facility: move, rotate, scale, jump and path tweens of scene objects, and plain
// value tweens through a setter, over a duration with an easing curve, a delay and loops.
//
//   pf::TweenSystem& tweens = *pf::TweenSystem::of(scene);
//   tweens.move(obj, {.to = {0, 0, 5}, .durationSec = 1, .ease = pf::Ease::InOutSine,
//                     .loops = -1, .loopType = pf::LoopType::Yoyo});
//
// Description structs are filled with designated initializers, in declaration order: the
// kind's own fields first, then the common timing fields (durationSec, delaySec, ease, loops,
// loopType, unscaledTime, onStart, onUpdate, onComplete). Nothing keeps the struct.
//
// Timing rules the game relies on:
// - Start values (and relative targets) are read when the tween starts, after its delay, not
//   when it is created: an obstacle phase "local x + 12" measures from where the previous
//   phase ended.
// - A tween counts its time from the scene time at which it was made, the way a timed wait
//   does: one made in update() takes its start values in the same frame's tween phase and
//   moves from the next frame on; one made between frames also counts the next frame.
// - A tween made in another tween's onComplete inherits the time that tween overshot its end
//   by, so a cycle chained through onComplete keeps exact time forever. Sequences of phases
//   are written that way (each phase starts the next in onComplete); there is no separate
//   sequence type. Phases that run side by side are separate tweens started together.
// - Tweens run on scaled game time (slow motion slows them) unless unscaledTime is set.
// - A tween bound to an object stops silently when the object is destroyed (or marked for
//   destroy): no callback runs after that. Deactivating the object does not pause it.
// - Rotation tweens that work on Euler angles (Fast, FastBeyond360, relative targets) continue
//   from the angles the previous rotation tween of that object wrote, while the object's
//   rotation is unchanged since, so chained swings add up exactly.
#include "platform/scene/ObjectRef.h"
#include "platform/scene/SceneSystem.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenPath.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pf {

class GameObject;
class Scene;
class Transform;

// 0 is "no tween"; ids are never reused within a system.
using TweenId = uint64_t;

enum class LoopType : uint8_t {
  Restart,      // every loop runs from the start value to the target again
  Yoyo,         // odd loops play backwards, so an even loop count ends where it began
  Incremental,  // every loop continues from the previous end by the same change
};

enum class Space : uint8_t { World, Local };

enum class RotateMode : uint8_t {
  Fast,           // the shortest way to the target orientation
  FastBeyond360,  // the Euler angles travel the full signed difference (a +360 spin spins)
  LocalAxisAdd,   // `to` is an Euler change added about the object's own axes
  WorldAxisAdd,   // `to` is an Euler change added about the world axes (the parent's in Local)
};

// Axis masks for moves and scales that change only some components (the others keep
// whatever value they have each frame).
enum TweenAxis : uint8_t { AxisX = 1, AxisY = 2, AxisZ = 4, AxisAll = 7 };

// The common timing fields, last in every description.
#define PF_TWEEN_TIMING_FIELDS                                                    \
  float durationSec = 1.0f;                                                       \
  float delaySec = 0.0f;               /* once, before the first loop */          \
  ::pf::Ease ease = ::pf::kDefaultEase;                                           \
  int loops = 1;                       /* -1: endless */                          \
  ::pf::LoopType loopType = ::pf::LoopType::Restart;                              \
  bool unscaledTime = false;           /* true: real time, ignores the time scale */ \
  std::function<void()> onStart{};     /* once, when the delay is over */          \
  std::function<void()> onUpdate{};    /* after every step that changed the value */ \
  std::function<void()> onComplete{};  /* once, after the last loop */

struct MoveTween {
  glm::vec3 to{0.0f};
  Space space = Space::World;
  bool relative = false;  // `to` is added to the position read at the start
  uint8_t axes = AxisAll;
  PF_TWEEN_TIMING_FIELDS
};

struct RotateTween {
  glm::vec3 to{0.0f};  // Euler degrees (applied z, x, then y, as Transform does)
  Space space = Space::World;
  RotateMode mode = RotateMode::Fast;
  bool relative = false;  // Fast / FastBeyond360: `to` is added to the Euler angles at the start
  PF_TWEEN_TIMING_FIELDS
};

struct ScaleTween {
  glm::vec3 to{1.0f};  // local scale
  bool relative = false;
  uint8_t axes = AxisAll;
  PF_TWEEN_TIMING_FIELDS
};

// x and z move along the eased line to `to`; y follows the same line plus `count` parabolic
// arcs, each `power` high above the line.
struct JumpTween {
  glm::vec3 to{0.0f};
  float power = 1.0f;
  int count = 1;
  Space space = Space::World;
  bool relative = false;
  PF_TWEEN_TIMING_FIELDS
};

// From the position at the start through every point, at constant speed along the curve.
struct PathTween {
  std::vector<glm::vec3> points{};
  PathType type = PathType::Linear;
  int resolution = 10;  // samples per segment for the constant-speed table
  Space space = Space::World;
  PF_TWEEN_TIMING_FIELDS
};

// A plain value through a setter. With a getter the start value is read when the tween
// starts; otherwise `from` is used. With an owner the tween dies with that object.
template <typename T>
struct ValueTween {
  T from{};
  T to{};
  std::function<void(const T&)> setter{};
  std::function<T()> getter{};
  ObjectRef owner{};
  PF_TWEEN_TIMING_FIELDS
};
using FloatTween = ValueTween<float>;
using Vec3Tween = ValueTween<glm::vec3>;
using ColorTween = ValueTween<glm::vec4>;  // linear RGBA

#undef PF_TWEEN_TIMING_FIELDS

// One kind of animated property; internal to the system, exposed for its implementation files.
class TweenTrack {
public:
  virtual ~TweenTrack() = default;
  // Reads the start values (obj is null for free value tweens).
  virtual void begin(GameObject* obj) = 0;
  // Applies eased fraction p of loop `cycle` (cycle counts Incremental repeats, else 0).
  virtual void apply(GameObject* obj, float p, int cycle) = 0;
};

// Runs every tween of one scene in the Tweens phase. Owned by whoever sets up the scene; it
// registers itself with the scene on construction and must be destroyed before the scene.
class TweenSystem final : public SceneSystem {
public:
  explicit TweenSystem(Scene& scene);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The system registered for a scene, or null when the scene has none.
  static TweenSystem* of(const Scene& scene);

  TweenId move(GameObject& obj, const MoveTween& def);
  TweenId rotate(GameObject& obj, const RotateTween& def);
  TweenId scale(GameObject& obj, const ScaleTween& def);
  TweenId jump(GameObject& obj, const JumpTween& def);
  TweenId path(GameObject& obj, const PathTween& def);
  TweenId value(const FloatTween& def);
  TweenId value(const Vec3Tween& def);
  TweenId value(const ColorTween& def);
  // Calls fn after delaySec (scaled unless unscaledTime), unless the owner is gone by then.
  TweenId delayedCall(float delaySec, std::function<void()> fn, ObjectRef owner = {},
                      bool unscaledTime = false);

  // With complete, the tween first jumps to its final value and runs onComplete. Killing a
  // tween that is not running is a no-op and returns false.
  bool kill(TweenId id, bool complete = false);
  // Every tween bound to the object; returns how many were killed.
  int killTarget(ObjectRef target, bool complete = false);
  int killTarget(const GameObject& target, bool complete = false);
  void killAll();

  bool isActive(TweenId id) const;
  size_t activeCount() const;
  // Running tweens bound to an object.
  size_t countFor(ObjectRef target) const;

  Scene& scene() const { return *scene_; }

  // SceneSystem
  SystemPhase phase() const override { return SystemPhase::Tweens; }
  void step(Scene& scene, float dt, float unscaledDt) override;
  void onObjectDestroyed(GameObject& obj) override;

  // Euler angles last written by a rotation tween, so chained relative rotations continue
  // from exact angles instead of a quaternion round trip (which would drift and wrap).
  glm::vec3 eulerFor(const Transform& t, Space space) const;
  void rememberEuler(const Transform& t, Space space, glm::vec3 euler);

private:
  struct Timing {
    float durationSec;
    float delaySec;
    Ease ease;
    int loops;
    LoopType loopType;
    bool unscaledTime;
    std::function<void()> onStart, onUpdate, onComplete;
  };
  struct Tween {
    TweenId id = 0;
    ObjectRef target;
    bool bound = false;  // dies with target
    Timing timing;
    std::unique_ptr<TweenTrack> track;
    double delayLeft = 0.0;
    double elapsed = 0.0;  // within the current loop
    int loop = 0;
    bool started = false;
    bool fresh = true;     // not stepped yet: takes `carry` instead of the frame's time
    double carry = 0.0;    // < 0: made outside the step, counts from createdAt
    double createdAt = 0.0;
    bool dead = false;
  };
  template <typename Def>
  static Timing timingOf(const Def& d) {
    return {d.durationSec, d.delaySec, d.ease, d.loops, d.loopType, d.unscaledTime,
            d.onStart,     d.onUpdate, d.onComplete};
  }
  template <typename T>
  TweenId addValue(const ValueTween<T>& def);
  TweenId add(ObjectRef target, bool bound, Timing timing, std::unique_ptr<TweenTrack> track);
  GameObject* liveTarget(const Tween& tw) const;
  void advance(Tween& tw, double dt);
  void applyLoopEnd(Tween& tw, GameObject* obj);
  void finish(Tween& tw, GameObject* obj);
  Tween* find(TweenId id);
  const Tween* find(TweenId id) const;

  Scene* scene_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  TweenId nextId_ = 1;
  bool stepping_ = false;
  double completionCarry_ = 0.0;  // leftover time of the tween whose onComplete is running
  struct EulerHint {
    ObjectRef ref;
    glm::quat written;
    glm::vec3 euler;
  };
  std::unordered_map<uint64_t, EulerHint> eulerHints_;
};

}  // namespace pf
