#pragma once
// Hands work from other threads (SDK and native callbacks) to the main loop. Its lock is the
// only lock the game relies on. Drained at the start of each frame, in arrival order.
#include <functional>
#include <mutex>
#include <vector>

namespace pf {

class MainThreadQueue {
public:
  void enqueue(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
  }
  // Runs everything queued so far; work queued while draining runs next frame.
  size_t drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    for (auto& fn : batch) fn();
    return batch.size();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace pf
