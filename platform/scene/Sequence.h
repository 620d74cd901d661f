#pragma once
// Timed sequences as C++20 coroutines. A behaviour writes
//     pf::Sequence fly() { co_await pf::waitSeconds(1.0f); ... }
// and starts it with startSequence(fly()). The scene resumes sequences once per frame, after
// the behaviours' update(). Waits count scaled game time unless stated otherwise.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace pf {

using SequenceId = uint64_t;

enum class WaitKind { NextFrame, ScaledSeconds, UnscaledSeconds, Until };

struct WaitRequest {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0.0;
  std::function<bool()> until;
};

class Sequence {
public:
  struct promise_type {
    WaitRequest wait;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }

private:
  Handle handle_;
};

struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(request); }
  void await_resume() const noexcept {}
};

// Resumes on the first frame whose scaled time has advanced by at least sec.
inline WaitAwaiter waitSeconds(float sec) { return {{WaitKind::ScaledSeconds, sec, {}}}; }
// Same, counting real time (unaffected by the time scale).
inline WaitAwaiter waitUnscaledSeconds(float sec) { return {{WaitKind::UnscaledSeconds, sec, {}}}; }
// Resumes on the next frame.
inline WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0.0, {}}}; }
// Resumes on the first frame where pred() is true (checked once per frame).
inline WaitAwaiter waitUntil(std::function<bool()> pred) {
  return {{WaitKind::Until, 0.0, std::move(pred)}};
}

}  // namespace pf
