/*
 * Holds the pointer behind clock(). It starts at the built-in system clock and returns there when
 * setClock() gets null.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace pf {

int64_t SystemClock::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
SystemClock gSystemClock;
Clock* gClock = &gSystemClock;
}  // namespace

Clock& clock() { return *gClock; }
void setClock(Clock* c) { gClock = c ? c : &gSystemClock; }

}  // namespace pf
