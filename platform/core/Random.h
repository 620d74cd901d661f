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
void seedSharedRandom(uint32_t seed);

}  // namespace pf
