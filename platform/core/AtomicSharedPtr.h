#pragma once
// std::atomic<std::shared_ptr<T>> where the standard library has it; otherwise (the web
// toolchain's libc++ 14) the same three operations behind a mutex. Callers use load, store
// and compare_exchange_weak only.
#include <memory>
#include <mutex>
#include <utility>
#if __has_include(<version>)
#include <version>
#endif

#if defined(__cpp_lib_atomic_shared_ptr)
#include <atomic>
namespace pf {
template <class T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
}  // namespace pf
#else
namespace pf {
template <class T>
class AtomicSharedPtr {
public:
  AtomicSharedPtr() = default;
  AtomicSharedPtr(std::shared_ptr<T> v) : value_(std::move(v)) {}  // NOLINT: as std::atomic
  AtomicSharedPtr(const AtomicSharedPtr&) = delete;
  AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

  std::shared_ptr<T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(std::shared_ptr<T> v) {
    std::lock_guard lock(mutex_);
    value_.swap(v);
  }
  // As std::atomic: on failure `expected` receives the current value.
  bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
    std::lock_guard lock(mutex_);
    if (value_ == expected) {
      value_.swap(desired);
      return true;
    }
    expected = value_;
    return false;
  }

private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};
}  // namespace pf
#endif
