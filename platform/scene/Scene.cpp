#include "platform/scene/Scene.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace pf {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // float frame times summed in double drift by ~1e-7
constexpr int kMaxFixedStepsPerFrame = 8;

int tickListSlot(uint32_t tick) { return tick == TickUpdate ? 0 : tick == TickFixedUpdate ? 1 : 2; }
}  // namespace

Scene::Scene() { slots_.reserve(1024); }

Scene::~Scene() {
  // Closing a scene runs no lifecycle calls (what components point at may already be gone),
  // but class-wide slots its components claimed must not outlive it.
  for (auto& hook : teardownHooks_) hook();
  teardownHooks_.clear();
  for (auto& e : sequences_)
    if (e.handle) e.handle.destroy();
  sequences_.clear();
  // Free children before parents so no transform points at a freed parent.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) it->obj.reset();
}

GameObject& Scene::createObject(std::string_view name, GameObject* parent) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slots_.push_back({});
    index = static_cast<uint32_t>(slots_.size() - 1);
  }
  Slot& s = slots_[index];
  s.obj = std::make_unique<GameObject>(*this, ObjectRef{index + 1, s.generation}, name);
  ++liveCount_;
  if (parent) {
    // setParent(parent, false) for an object with no components or children yet: nothing to
    // notify and no cycle to check, only the link and the inherited active state.
    Transform& t = s.obj->transform();
    t.parent_ = &parent->transform();
    t.parent_->adoptChild(&t);
    s.obj->activeInHierarchy_ = parent->activeInHierarchy_;
  }
  return *s.obj;
}

GameObject* Scene::get(ObjectRef ref) const {
  if (ref.index == 0 || ref.index > slots_.size()) return nullptr;
  const Slot& s = slots_[ref.index - 1];
  if (!s.obj || s.generation != ref.generation) return nullptr;
  return s.obj.get();
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (auto& s : slots_)
    if (s.obj && !s.obj->transform().parent()) out.push_back(s.obj.get());
  return out;
}

GameObject* Scene::findObject(const std::string& name) const {
  for (auto& s : slots_)
    if (s.obj && !s.obj->pendingDestroy_ && s.obj->name == name) return s.obj.get();
  return nullptr;
}

namespace {
const std::string kUntagged = "Untagged";
}  // namespace

std::vector<GameObject*> Scene::findObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  if (tag == kUntagged) {
    for (auto& s : slots_)
      if (s.obj && !s.obj->pendingDestroy_ && s.obj->activeInHierarchy() && s.obj->tag == tag)
        out.push_back(s.obj.get());
    return out;
  }
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return out;
  out.reserve(it->second.size());
  for (uint32_t index : it->second) {
    GameObject* o = slots_[index].obj.get();
    if (!o->pendingDestroy_ && o->activeInHierarchy()) out.push_back(o);
  }
  return out;
}

void Scene::tagChanged(GameObject& obj, const std::string& oldTag) {
  if (oldTag != kUntagged) untag(obj, oldTag);
  if (obj.tag == kUntagged) return;
  auto& list = tagged_[obj.tag.str()];
  const uint32_t index = obj.ref().index - 1;
  list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

void Scene::untag(GameObject& obj, const std::string& tag) {
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return;
  auto& list = it->second;
  const uint32_t index = obj.ref().index - 1;
  auto at = std::lower_bound(list.begin(), list.end(), index);
  if (at != list.end() && *at == index) list.erase(at);
  if (list.empty()) tagged_.erase(it);
}

// ---- lifecycle -------------------------------------------------------------------------

Scene::InstantiateScope::InstantiateScope(Scene& s) : scene_(s) { ++scene_.instantiateDepth_; }

Scene::InstantiateScope::~InstantiateScope() {
  if (--scene_.instantiateDepth_ > 0) return;
  // Wake in creation order; waking may create more components (they wake at once).
  std::vector<Component*> batch;
  batch.swap(scene_.pendingWake_);
  for (Component* c : batch) c->waitingWake_ = false;
  for (Component* c : batch)
    if (!c->destroyed_) scene_.wake(*c);
  // Hand the buffer back so the next instantiation does not grow a fresh one.
  if (scene_.pendingWake_.empty() && scene_.pendingWake_.capacity() < batch.capacity()) {
    batch.clear();
    scene_.pendingWake_.swap(batch);
  }
}

void Scene::componentAdded(Component& c) {
  c.serial_ = nextSerial_++;
  c.ticks_ = c.ticks();
  if (instantiateDepth_ > 0) {
    c.waitingWake_ = true;
    pendingWake_.push_back(&c);
    return;
  }
  wake(c);
}

void Scene::wake(Component& c) {
  if (!c.owner_->activeInHierarchy()) return;  // woken when the object first becomes active
  componentActivated(c);
}

void Scene::componentActivated(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
    if (c.destroyed_ || !c.owner_->activeInHierarchy()) return;
  }
  if (!c.enabled_ || c.enabledCalled_) return;
  c.enabledCalled_ = true;
  for (uint32_t tick : {TickUpdate, TickFixedUpdate, TickLateUpdate})
    if (c.ticks_ & tick) {
      auto& list = tickList(tick);
      c.listIndex_[tickListSlot(tick)] = static_cast<uint32_t>(list.size());
      list.push_back(&c);
    }
  if (!c.started_) pendingStart_.push_back(&c);
  c.onEnable();
}

void Scene::componentDeactivated(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  for (uint32_t tick : {TickUpdate, TickFixedUpdate, TickLateUpdate}) {
    uint32_t& idx = c.listIndex_[tickListSlot(tick)];
    if (idx == UINT32_MAX) continue;
    tickList(tick)[idx] = nullptr;
    idx = UINT32_MAX;
    listsDirty_ = true;
  }
  c.onDisable();
}

void Scene::objectDeactivated(GameObject& obj) {
  // The engine stops an object's sequences when it is deactivated.
  for (auto& c : obj.components_) stopSequences(*c);
}

void Scene::runStarts() {
  // Components enabled during a start() are started next frame.
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) {
      if (!c->started_ && !c->destroyed_) pendingStart_.push_back(c);  // starts when enabled
      continue;
    }
    c->started_ = true;
    c->start();
  }
  // Drop the ones still disabled: componentActivated re-queues them.
  std::erase_if(pendingStart_, [](Component* c) { return !c->enabledCalled_; });
}

void Scene::runTick(uint32_t tick) {
  std::vector<Component*>& list = tickList(tick);
  const size_t n = list.size();  // components added during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->started_ || c->destroyed_) continue;
    if (tick == TickUpdate)
      c->update();
    else if (tick == TickFixedUpdate)
      c->fixedUpdate();
    else
      c->lateUpdate();
  }
}

void Scene::compactLists() {
  if (!listsDirty_) return;
  for (uint32_t tick : {TickUpdate, TickFixedUpdate, TickLateUpdate}) {
    auto& list = tickList(tick);
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->listIndex_[tickListSlot(tick)] = static_cast<uint32_t>(i);
  }
  listsDirty_ = false;
}

// ---- sequences and invokes -------------------------------------------------------------

SequenceId Scene::startSequence(Component& owner, Sequence seq) {
  Sequence::Handle h = seq.release();
  if (!h) return 0;
  if (owner.destroyed_ || !owner.owner_->activeInHierarchy()) {
    // The engine refuses to start a sequence on an inactive object.
    log::warn("sequence not started: object '{}' is inactive", owner.owner_->name);
    h.destroy();
    return 0;
  }
  const SequenceId id = nextSequenceId_++;
  SequenceEntry fresh;
  fresh.id = id;
  fresh.owner = &owner;
  fresh.ownerSerial = owner.serial_;
  fresh.handle = h;
  sequences_.push_back(std::move(fresh));
  // Runs eagerly up to its first wait, as the engine does. Index, not reference: the
  // sequence may start others and grow the vector.
  const size_t idx = sequences_.size() - 1;
  SequenceEntry entry = sequences_[idx];
  resumeSequence(entry);
  // Find it again (the vector may have moved) and store its wait.
  for (auto& e : sequences_)
    if (e.id == id) {
      const bool stoppedMeanwhile = e.done;
      e = entry;
      if (stoppedMeanwhile) e.done = true;
      if (e.done && e.handle) {
        e.handle.destroy();
        e.handle = {};
      }
      break;
    }
  return id;
}

bool Scene::resumeSequence(SequenceEntry& e) {
  e.handle.resume();
  if (e.handle.done()) {
    e.done = true;
    return true;
  }
  WaitRequest& w = e.handle.promise().wait;
  e.kind = w.kind;
  e.startedFrame = time_.frameCount;
  e.wakeAt = w.kind == WaitKind::ScaledSeconds     ? time_.time + w.seconds
             : w.kind == WaitKind::UnscaledSeconds ? time_.unscaledTime + w.seconds
                                                   : 0.0;
  e.until = std::move(w.until);
  return false;
}

void Scene::stopSequence(SequenceId id) {
  for (auto& e : sequences_)
    if (e.id == id) e.done = true;
}

void Scene::stopSequences(const Component& owner) {
  for (auto& e : sequences_)
    if (e.owner == &owner) e.done = true;
}

size_t Scene::runningSequenceCount() const {
  return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                           [](const SequenceEntry& e) { return !e.done; }));
}

void Scene::runSequences() {
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    if (sequences_[i].done) continue;
    SequenceEntry e = sequences_[i];  // copy: resuming may push new sequences
    if (e.startedFrame >= time_.frameCount) continue;  // never resumes in the frame it waited
    bool ready = false;
    switch (e.kind) {
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::ScaledSeconds: ready = time_.time + kTimeEpsilon >= e.wakeAt; break;
      case WaitKind::UnscaledSeconds: ready = time_.unscaledTime + kTimeEpsilon >= e.wakeAt; break;
      case WaitKind::Until: ready = !e.until || e.until(); break;
    }
    if (!ready) continue;
    resumeSequence(e);
    // A stop issued from inside the resumed code marked the stored entry.
    const bool stoppedMeanwhile = sequences_[i].done;
    sequences_[i] = std::move(e);
    if (stoppedMeanwhile) sequences_[i].done = true;
  }
  for (auto& e : sequences_)
    if (e.done && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  std::erase_if(sequences_, [](const SequenceEntry& e) { return e.done; });
}

void Scene::invoke(Component& owner, std::string name, float delaySec, float periodSec,
                   std::function<void()> fn) {
  invokes_.push_back({&owner, std::move(name), time_.time + std::max(0.0f, delaySec), periodSec,
                      std::move(fn)});
}

void Scene::cancelInvoke(const Component& owner, const std::string* name) {
  for (auto& inv : invokes_)
    if (inv.owner == &owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Scene::isInvoking(const Component& owner, const std::string& name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& i) {
    return !i.cancelled && i.owner == &owner && i.name == name;
  });
}

void Scene::runInvokes() {
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || time_.time + kTimeEpsilon < invokes_[i].at) continue;
    if (invokes_[i].owner->destroyed_) {
      invokes_[i].cancelled = true;
      continue;
    }
    auto fn = invokes_[i].fn;  // copy: the call may schedule more
    if (invokes_[i].period > 0)
      invokes_[i].at += invokes_[i].period;
    else
      invokes_[i].cancelled = true;
    fn();
  }
  std::erase_if(invokes_, [](const InvokeEntry& i) { return i.cancelled; });
}

// ---- destroy ---------------------------------------------------------------------------

void Scene::markDestroy(GameObject& obj) {
  if (obj.pendingDestroy_) return;
  obj.pendingDestroy_ = true;
  for (Transform* ch : obj.transform().children()) markDestroy(ch->gameObject());
}

void Scene::destroy(GameObject& obj) {
  if (obj.pendingDestroy_) return;
  markDestroy(obj);
  destroyQueue_.push_back(&obj);
}

void Scene::destroy(GameObject& obj, float delaySec) {
  if (delaySec <= 0.0f) return destroy(obj);
  delayedDestroys_.push_back({obj.ref(), time_.time + delaySec});
}

void Scene::destroyComponent(Component& c) {
  if (c.destroyed_) return;
  componentDestroyQueue_.push_back(&c);
}

void Scene::flushDestroys() {
  // Due ones go, in order; the rest keep their order (one pass, not an erase per due entry).
  size_t keep = 0;
  for (size_t i = 0; i < delayedDestroys_.size(); ++i) {
    if (time_.time + kTimeEpsilon >= delayedDestroys_[i].at) {
      if (GameObject* g = get(delayedDestroys_[i].ref)) destroy(*g);
    } else {
      if (keep != i) delayedDestroys_[keep] = delayedDestroys_[i];
      ++keep;
    }
  }
  delayedDestroys_.resize(keep);

  auto retire = [this](Component& c) {
    if (c.destroyed_) return;
    componentDeactivated(c);
    c.destroyed_ = true;
    stopSequences(c);
    cancelInvoke(c, nullptr);
    if (!c.started_) std::erase(pendingStart_, &c);  // only never-started ones can be queued
    if (c.awoken_) c.onDestroy();
  };

  // onDestroy may destroy more: loop until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> comps;
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) {
      GameObject* owner = c->owner_;
      retire(*c);
      auto& v = owner->components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    }

    std::vector<GameObject*> batch;
    batch.swap(destroyQueue_);
    std::vector<GameObject*>& subtree = destroySubtree_;  // reused: no allocation per root
    for (GameObject* root : batch) {
      // Collect the subtree, parents first.
      subtree.clear();
      subtree.push_back(root);
      for (size_t k = 0; k < subtree.size(); ++k)
        for (Transform* ch : subtree[k]->transform().children()) subtree.push_back(&ch->gameObject());
      for (GameObject* g : subtree)
        for (auto& c : g->components_) retire(*c);
      for (GameObject* g : subtree)
        for (SceneSystem* s : systems_) s->onObjectDestroyed(*g);
      root->transform().setParent(nullptr, false);
      for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        const uint32_t index = g->ref().index - 1;
        g->transform().children_.clear();
        g->transform().parent_ = nullptr;
        if (g->tag != kUntagged) untag(*g, g->tag);
        slots_[index].obj.reset();
        ++slots_[index].generation;
        freeSlots_.push_back(index);
        --liveCount_;
        ++removedCount_;
      }
    }
  }
  // A copy of the handle: destroy() is not const in every standard library's coroutine_handle.
  std::erase_if(sequences_, [](const SequenceEntry& e) {
    if (e.done && e.handle) Sequence::Handle(e.handle).destroy();
    return e.done;
  });
}

// ---- systems and frame -----------------------------------------------------------------

void Scene::addSystem(SceneSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Scene::removeSystem(SceneSystem* system) { std::erase(systems_, system); }

void Scene::runSystems(SystemPhase phase, float dt, float unscaledDt) {
  for (size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i]->phase() == phase) systems_[i]->step(*this, dt, unscaledDt);
}

void Scene::frame(float realDeltaSec) {
  const float real = std::max(0.0f, realDeltaSec);
  const float capped = std::min(real, time_.maximumDeltaTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = real;
  time_.deltaTime = paused_ ? 0.0f : capped * std::max(0.0f, time_.timeScale);
  time_.time += time_.deltaTime;
  time_.unscaledTime += real;

  for (auto& hook : frameStartHooks_) hook();
  mainThread_.drain();
  runStarts();

  if (time_.fixedDeltaTime > 0.0f) {
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
      time_.inFixedStep = true;
      runTick(TickFixedUpdate);
      runSystems(SystemPhase::FixedStep, time_.fixedDeltaTime, real);
      time_.inFixedStep = false;
      time_.fixedTime += time_.fixedDeltaTime;
      fixedAccumulator_ -= time_.fixedDeltaTime;
      ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, 0.0 + time_.fixedDeltaTime);
  }

  // Buttons and drags get the pointer first, so behaviours see whether it is over the UI.
  runSystems(SystemPhase::Input, time_.deltaTime, real);
  runTick(TickUpdate);
  runSystems(SystemPhase::Animation, time_.deltaTime, real);
  runSequences();
  runInvokes();
  runSystems(SystemPhase::Tweens, time_.deltaTime, real);
  runTick(TickLateUpdate);
  runSystems(SystemPhase::Late, time_.deltaTime, real);
  flushDestroys();
  compactLists();
  input_.endFrame();
}

uint64_t Scene::stateHash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  for (auto& s : slots_) {
    if (!s.obj) continue;
    const GameObject& g = *s.obj;
    mix(g.name.data(), g.name.size());
    const bool active = g.activeInHierarchy();
    mix(&active, sizeof active);
    const glm::vec3 p = g.transform().position();
    // Quantised so that harmless float noise does not change the hash.
    const int32_t q[3] = {static_cast<int32_t>(std::lround(p.x * 1000.0f)),
                          static_cast<int32_t>(std::lround(p.y * 1000.0f)),
                          static_cast<int32_t>(std::lround(p.z * 1000.0f))};
    mix(q, sizeof q);
  }
  return h;
}

}  // namespace pf
