#pragma once
// Pseudo-random sources. Draws are uniform integers in [a, b) and floats in [a, b].
// The mapping from raw bits to ranges is our own (not std::uniform_*_distribution, whose
// output differs between standard libraries), so a seed gives the same sequence everywhere.
#include <cstdint>

namespace pf {

class Rng {
public:
  explicit Rng(uint32_t seed = 5489u) { reseed(seed); }
  void reseed(uint32_t seed);

  uint32_t nextU32();
  // Uniform integer in [a, b); returns a when b <= a.
  int rangeInt(int a, int b);
  // Uniform float in [a, b].
  float rangeFloat(float a, float b);
  // Uniform float in [0, 1].
  float value();

private:
  uint64_t state_[2];
};

// The shared generator used by every draw that is not a seeded per-operation one.
Rng& sharedRandom();
// Seeds the shared generator, and the services' own from the same seed.
void seedSharedRandom(uint32_t seed);
// The services layer's generator (identifiers drawn for repeatable runs): apart from the
// shared one, so a run with services draws the same game as one without.
Rng& serviceRandom();

// The seed of a per-operation generator: the low 32 bits of the wall clock's milliseconds. A
// repeatable run that starts its clock at the real date counts them from an origin instead
// (setOperationSeedOrigin(startMs)): the seeds are then those of a clock started at
// kOperationSeedEpochMs, so the date a run is started on draws nothing.
constexpr int64_t kOperationSeedEpochMs = 1'700'000'000'000;
uint32_t operationSeed();
// startMs: the clock's start; 0: the wall clock's milliseconds themselves (the default).
void setOperationSeedOrigin(int64_t startMs);

}  // namespace pf
