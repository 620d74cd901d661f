/*
 * Finds how long a RIFF/WAVE sound plays by walking its chunks from the start: the format chunk
 * yields the byte rate, and the data chunk after it has its size divided by that rate.
 */
#include "platform/audio/WavHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pf {

std::optional<float> wavLengthSec(std::istream& in) {
  const std::streampos start = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff total = in.tellg() - start;
  in.seekg(start);
  char riff[12];
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  uint32_t byteRate = 0;
  // Bounds the work on a header made of endless tiny chunks; a data chunk beyond the first 64 is
  // not found.
  for (int guard = 0; guard < 64; ++guard) {
    char id[4];
    uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return std::nullopt;
    // 64 bits: a chunk size near 4 GB plus its pad byte must not wrap to a step back.
    const int64_t step = int64_t{size} + (size & 1);
    if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
      char fmt[16];
      if (!in.read(fmt, 16)) return std::nullopt;
      std::memcpy(&byteRate, fmt + 8, 4);
      // The 16 bytes just read belong to the chunk, so only the rest is skipped: a size of 18
      // moves on by 2.
      in.seekg(step - 16, std::ios::cur);
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (byteRate == 0) return std::nullopt;
      const std::streamoff here = in.tellg() - start;
      const int64_t there = std::max<int64_t>(0, total - here);
      return static_cast<float>(std::min<int64_t>(size, there)) / static_cast<float>(byteRate);
    } else {
      in.seekg(step, std::ios::cur);
    }
    if (!in) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pf
