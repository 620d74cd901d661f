#pragma once
// A float's bits as an unsigned word, for exact comparisons and hashing. std::bit_cast is
// missing from the web build's standard library; memcpy compiles to the same single move.
#include <cstdint>
#include <cstring>

namespace pf {

inline uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace pf
