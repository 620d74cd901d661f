#include "services/VessaMainThreadDispatcher.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {
// Guards the queue pointer against a dispatcher going away while a worker enqueues.
std::mutex& lock() {
  static std::mutex m;
  return m;
}
pf::MainThreadQueue* queue = nullptr;          // guarded by lock()
std::vector<std::function<void()>>& early() {  // guarded by lock(): before any dispatcher
  static std::vector<std::function<void()>> v;
  return v;
}
}  // namespace

VessaMainThreadDispatcher* VessaMainThreadDispatcher::Instance() {
  if (!_instance) pf::log::error("mysdk: VessaMainThreadDispatcher is missing from the scene");
  return _instance;
}

void VessaMainThreadDispatcher::Enqueue(std::function<void()> action) {
  std::lock_guard g(lock());
  if (queue) queue->enqueue(std::move(action));
  else early().push_back(std::move(action));
}

void VessaMainThreadDispatcher::Enqueue(pf::Sequence sequence) {
  auto seq = std::make_shared<pf::Sequence>(std::move(sequence));
  Enqueue([seq] {
    if (_instance) _instance->startSequence(std::move(*seq));
  });
}

void VessaMainThreadDispatcher::awake() {
  if (!pf::claimInstance(_instance, this)) {
    scene().destroy(gameObject());
    return;
  }
  // The queue goes with its scene, whether or not this object's onDestroy runs first.
  scene().addTeardownHook([] {
    std::lock_guard g(lock());
    queue = nullptr;
  });
  std::lock_guard g(lock());
  queue = &scene().mainThread();
  for (auto& a : early()) queue->enqueue(std::move(a));
  early().clear();
}

void VessaMainThreadDispatcher::onDestroy() {
  if (_instance == this) {
    std::lock_guard g(lock());
    queue = nullptr;
  }
  pf::releaseInstance(_instance, this);
}
