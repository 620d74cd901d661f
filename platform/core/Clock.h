#pragma once
// Wall clock, injectable so that headless runs and tests are repeatable.
#include <cstdint>

namespace pf {

class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch, UTC.
  virtual int64_t nowMs() const = 0;
};

class SystemClock final : public Clock {
public:
  int64_t nowMs() const override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
  explicit ManualClock(int64_t startMs = 1'700'000'000'000) : now_(startMs) {}
  int64_t nowMs() const override { return now_; }
  void set(int64_t ms) { now_ = ms; }
  void advance(int64_t ms) { now_ += ms; }

private:
  int64_t now_;
};

// The clock the game reads. Defaults to the system clock; tests and the headless runner
// install their own. The pointer is not owned.
Clock& clock();
void setClock(Clock* c);  // nullptr restores the system clock

}  // namespace pf
