#pragma once
// The scene: owns every scene object, runs the frame, and holds the frame's services.
//
// Frame order (Scene::frame is the one function that states it):
//   1. main-thread dispatch queue   callbacks from other threads join the frame first
//   2. start() of new components    so they see a full frame
//   3. fixed steps {fixedUpdate -> physics systems (step, then trigger/contact delivery)}
//      as many as the accumulator holds; gameplay reacts to contacts before it moves
//   4. input systems, update()      the UI routes the pointer; behaviours read input and move
//   5. animation systems            poses follow this frame's state changes
//   6. timed sequences, invokes     resumed after update, as the engine did
//   7. tween systems                tweens started this frame take their targets now
//   8. lateUpdate()                 followers (camera) see final poses
//   9. late systems
//  10. deferred destroy flush       nothing is freed while a pass iterates
//  11. input edges cleared          (rendering is done by the caller after frame())
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/MainThreadQueue.h"
#include "platform/scene/SceneSystem.h"
#include "platform/scene/Sequence.h"
#include "platform/scene/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pf {

class Scene {
public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  GameObject& createObject(std::string_view name, GameObject* parent = nullptr);
  // Deferred: the object (and its children) are marked now and freed at the end of the frame.
  void destroy(GameObject& obj);
  void destroy(GameObject& obj, float delaySec);
  void destroyComponent(Component& c);
  GameObject* get(ObjectRef ref) const;
  bool isAlive(ObjectRef ref) const { return get(ref) != nullptr; }

  // Root objects in creation order; find by name among every live object (first match).
  std::vector<GameObject*> roots() const;
  GameObject* findObject(const std::string& name) const;
  // Live, active objects with that tag, in slot order (as a walk over every object finds them).
  std::vector<GameObject*> findObjectsWithTag(const std::string& tag) const;
  size_t objectCount() const { return liveCount_; }
  // Objects removed so far (a destroy is removed at the frame's end; objects never move while
  // they live). A pass that keeps object pointers across frames checks its handles again only
  // when this has moved.
  uint64_t removedCount() const { return removedCount_; }
  template <typename T>
  T* findComponent() const {
    for (auto& s : slots_)
      if (s.obj && !s.obj->pendingDestroy_)
        if (auto* c = s.obj->getComponent<T>()) return c;
    return nullptr;
  }

  // While an InstantiateScope lives, awake/onEnable of new components wait until the scope
  // ends, so a whole template tree exists (fields set) before any of it wakes up.
  class InstantiateScope {
  public:
    explicit InstantiateScope(Scene& s);
    ~InstantiateScope();
    InstantiateScope(const InstantiateScope&) = delete;
    InstantiateScope& operator=(const InstantiateScope&) = delete;

  private:
    Scene& scene_;
  };

  // Runs one frame of realDeltaSec real seconds (see the order above).
  void frame(float realDeltaSec);

  // The player's pause (Escape, the phone's back key, the window losing focus): game time
  // stands still (deltaTime 0, no physics steps) while unscaled time, the UI's, runs on, so
  // the HUD can show its pause panel and take the tap that resumes.
  void setPaused(bool paused) { paused_ = paused; }
  bool isPaused() const { return paused_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  MainThreadQueue& mainThread() { return mainThread_; }

  // Runs fn when the scene is closed (its destructor), before anything is freed. Used by
  // claimInstance so a manager's class-wide Instance never points into a closed scene.
  void addTeardownHook(std::function<void()> fn) { teardownHooks_.push_back(std::move(fn)); }
  // Runs at the very start of every frame, before the main-thread queue drains: where a
  // simulated service on another thread can finish what is due, so its answers join this frame
  // on every run alike. A hook must check that what it reaches still exists.
  void addFrameStartHook(std::function<void()> fn) { frameStartHooks_.push_back(std::move(fn)); }

  void addSystem(SceneSystem* system);
  void removeSystem(SceneSystem* system);

  // Per-scene services found by type (the tween system, the physics world). The scene does not
  // own them: a service clears its entry (setService<T>(nullptr)) before it dies.
  template <typename T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <typename T>
  void setService(T* s) {
    if (s)
      services_[std::type_index(typeid(T))] = s;
    else
      services_.erase(std::type_index(typeid(T)));
  }

  // Sequences and invokes (used through Component).
  SequenceId startSequence(Component& owner, Sequence seq);
  void stopSequence(SequenceId id);
  void stopSequences(const Component& owner);
  void invoke(Component& owner, std::string name, float delaySec, float periodSec,
              std::function<void()> fn);
  void cancelInvoke(const Component& owner, const std::string* name);
  bool isInvoking(const Component& owner, const std::string& name) const;
  size_t runningSequenceCount() const;

  // Stable hash of the scene's state (names, active flags, world poses), for determinism tests.
  uint64_t stateHash() const;

  // Internal: called by GameObject / Component.
  void componentAdded(Component& c);
  void componentActivated(Component& c);
  void componentDeactivated(Component& c);
  void objectDeactivated(GameObject& obj);
  void tagChanged(GameObject& obj, const std::string& oldTag);

private:
  struct Slot {
    std::unique_ptr<GameObject> obj;
    uint32_t generation = 1;
  };
  struct SequenceEntry {
    SequenceId id = 0;
    Component* owner = nullptr;
    uint64_t ownerSerial = 0;
    Sequence::Handle handle;
    double wakeAt = 0.0;  // scaled or unscaled time, by the wait kind
    WaitKind kind = WaitKind::NextFrame;
    int64_t startedFrame = 0;
    std::function<bool()> until;
    bool done = false;
  };
  struct InvokeEntry {
    Component* owner;
    std::string name;
    double at;
    float period;  // <= 0: once
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    ObjectRef ref;
    double at;
  };

  void runStarts();
  void runTick(uint32_t tick);
  void runSequences();
  bool resumeSequence(SequenceEntry& e);
  void runInvokes();
  void runSystems(SystemPhase phase, float dt, float unscaledDt);
  void flushDestroys();
  void markDestroy(GameObject& obj);
  void wake(Component& c);
  void compactLists();
  std::vector<Component*>& tickList(uint32_t tick) {
    return tick == TickUpdate ? updateList_ : tick == TickFixedUpdate ? fixedList_ : lateList_;
  }

  void untag(GameObject& obj, const std::string& tag);

  std::vector<Slot> slots_;
  // Slot indices of the objects of each tag but the default one, ascending.
  std::unordered_map<std::string, std::vector<uint32_t>> tagged_;
  std::vector<uint32_t> freeSlots_;
  size_t liveCount_ = 0;
  uint64_t removedCount_ = 0;
  uint64_t nextSerial_ = 1;
  SequenceId nextSequenceId_ = 1;

  std::vector<Component*> pendingStart_;
  std::vector<Component*> updateList_, fixedList_, lateList_;
  std::vector<Component*> pendingWake_;
  int instantiateDepth_ = 0;
  bool listsDirty_ = false;

  std::vector<SequenceEntry> sequences_;
  std::vector<InvokeEntry> invokes_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<GameObject*> destroySubtree_;  // scratch of flushDestroys
  std::vector<Component*> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<SceneSystem*> systems_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<std::function<void()>> teardownHooks_;
  std::vector<std::function<void()>> frameStartHooks_;
  bool paused_ = false;

  Time time_;
  Input input_;
  Screen screen_;
  MainThreadQueue mainThread_;
  double fixedAccumulator_ = 0.0;
};

template <typename T>
T* Ref<T>::get() const {
  if (!ptr_ || !scene_) return nullptr;
  GameObject* obj = scene_->get(object_);
  if (!obj) return nullptr;
  for (auto& c : obj->components())
    if (c.get() == static_cast<const Component*>(ptr_))
      return (c->serial() == serial_ && !c->isDestroyed()) ? ptr_ : nullptr;
  return nullptr;
}

}  // namespace pf
