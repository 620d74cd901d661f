// WAV headers: any bytes give a length or nothing, never a crash, and never a length longer
// than the bytes there are could play (a byte rate is at least one byte a second).
#include "fuzz/FuzzCheck.h"
#include "platform/audio/WavHeader.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

int fuzzWavHeader(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const std::optional<float> len = pf::wavLengthSec(in);
  if (len) {
    FUZZ_CHECK(std::isfinite(*len) && *len >= 0.0f);
    FUZZ_CHECK(*len <= static_cast<float>(size));
  }
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzWavHeader(data, size); }
#endif
