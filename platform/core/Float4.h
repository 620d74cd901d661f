#pragma once
// Four floats as one SIMD register (GCC and Clang vector extensions; plain scalar code where a
// target has no vector unit), for hot column sums of glm matrices. Each lane does the very
// multiply and add the scalar code does, in the same order, so results match glm's to the bit
// (no fused multiply-add: the builds target no FMA unit).
#include <glm/vec4.hpp>

#include <cstring>

namespace pf {

typedef float Float4 __attribute__((vector_size(16)));

inline Float4 loadFloat4(const glm::vec4& v) {
  Float4 r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}

inline void storeFloat4(glm::vec4& v, Float4 r) { std::memcpy(&v, &r, sizeof r); }

}  // namespace pf
