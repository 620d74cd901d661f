#pragma once
// Base of every behaviour attached to a scene object.
//
// Lifecycle (the one place it is written down; tests/platform/SceneLifecycleTest.cpp checks it):
//   awake()      once, when the component is added to an active object (or when its object
//                first becomes active). Inside an instantiate scope, after the whole tree exists.
//   onEnable()   after awake, and whenever the component becomes enabled and active in hierarchy.
//   start()      once, before the first fixedUpdate/update it receives, at the start of the next
//                frame after it was enabled.
//   fixedUpdate() each physics step (0..n per frame), before the physics world steps.
//   onTrigger*/onCollision* after the physics step, for the step's events.
//   update()     once per frame.
//   lateUpdate() once per frame, after sequences and tweens.
//   onDisable()  when it stops being enabled and active, and before onDestroy.
//   onDestroy()  when the deferred destroy is flushed at the end of the frame.
// Per-frame calls are opt-in: override ticks() to ask for them.
#include "platform/scene/ObjectPool.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Sequence.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pf {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
struct Time;

enum Tick : uint32_t {
  TickNone = 0,
  TickUpdate = 1u << 0,
  TickFixedUpdate = 1u << 1,
  TickLateUpdate = 1u << 2,
};

class Component {
public:
  Component() = default;
  virtual ~Component() = default;
  // From the scene's per-size free lists (ObjectPool.h); the virtual destructor hands delete
  // the concrete type's size.
  static void* operator new(size_t bytes) { return objectpool::allocate(bytes); }
  static void operator delete(void* p, size_t bytes) noexcept { objectpool::release(p, bytes); }
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }
  uint64_t serial() const { return serial_; }

  // Timed sequences owned by this component; cancelled when it is destroyed. Like the engine
  // it mirrors, sequences also stop when the object is deactivated.
  SequenceId startSequence(Sequence seq);
  void stopSequence(SequenceId id);
  void stopAllSequences();

  // Calls fn after delaySec of scaled time unless cancelled. name lets cancelInvoke(name) find it.
  void invoke(std::string name, float delaySec, std::function<void()> fn);
  void invokeRepeating(std::string name, float delaySec, float periodSec, std::function<void()> fn);
  void cancelInvoke(const std::string& name);
  void cancelInvoke();  // every scheduled call of this component
  bool isInvoking(const std::string& name) const;

  // Per-frame calls wanted; read once when the component is added.
  virtual uint32_t ticks() const { return TickNone; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDestroy() {}

  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}

  // Called by animation events that name a method ("Hit", "LastHit", ...). Return true when
  // the name was handled.
  virtual bool onAnimationEvent(const std::string& /*method*/) { return false; }

private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  uint64_t serial_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable delivered without a matching onDisable
  bool destroyed_ = false;
  bool waitingWake_ = false;  // added inside an instantiate scope, not woken yet
  uint32_t ticks_ = 0;
  // Where this component sits in the scene's update, fixed and late lists (so leaving them is
  // O(1) however many components die in one frame).
  uint32_t listIndex_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
};

}  // namespace pf
