/*
 * Produces repeatable draws from two words of state. A 32-bit seed is spread over both words, and
 * each value or non-empty integer range then uses up one step, so an added or removed draw shifts
 * those after it. The shared and service generators are seeded together but advance separately.
 */
#include "platform/core/Random.h"

#include "platform/core/Clock.h"

namespace pf {

namespace {
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Rng::reseed(uint32_t seed) {
  uint64_t x = seed;
  state_[0] = splitmix64(x);
  state_[1] = splitmix64(x);
}

// xorshift128+: small, fast and plenty for gameplay draws.
uint32_t Rng::nextU32() {
  uint64_t s1 = state_[0];
  const uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

int Rng::rangeInt(int a, int b) {
  // An empty range returns without drawing, leaving the sequence where it was. For rangeInt(2, 5)
  // the span is 3, and raw bits 0x80000000 scale to 1, giving 3.
  if (b <= a) return a;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Multiply-shift maps 32 random bits onto the span without a modulo bias worth noticing.
  const uint64_t r = (static_cast<uint64_t>(nextU32()) * span) >> 32;
  return static_cast<int>(a + static_cast<int64_t>(r));
}

float Rng::value() { return static_cast<float>(nextU32() / 4294967295.0); }

float Rng::rangeFloat(float a, float b) { return a + (b - a) * value(); }

namespace {
Rng gShared{12345u};
Rng gService{54321u};
int64_t gSeedOrigin = 0;
}  // namespace

Rng& sharedRandom() { return gShared; }
void seedSharedRandom(uint32_t seed) {
  gShared.reseed(seed);
  gService.reseed(seed ^ 0x9E3779B9u);
}
Rng& serviceRandom() { return gService; }

uint32_t operationSeed() {
  const int64_t now = clock().nowMs();
  // With an origin set, a clock 250 ms past it yields kOperationSeedEpochMs + 250, whatever the
  // date.
  const int64_t ms = gSeedOrigin == 0 ? now : now - gSeedOrigin + kOperationSeedEpochMs;
  return static_cast<uint32_t>(static_cast<uint64_t>(ms) & 0xFFFFFFFFu);
}
void setOperationSeedOrigin(int64_t startMs) { gSeedOrigin = startMs; }

}  // namespace pf
