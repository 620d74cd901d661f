#pragma once
// Runs a fuzz entry point inside the normal test run: every corpus file of
// tests/fuzz/corpus/NAME, the empty input, then a fixed number of pseudo-random mutations of
// them (byte flips, structural characters, cuts, repeats, splices). libFuzzer builds of the
// same entry points (scripts/fuzz.sh) explore further.
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fuzzdriver {

inline constexpr int kRuns = 3000;

inline std::vector<std::string> corpus(const std::string& name) {
  std::vector<std::string> out;
  const auto dir = std::filesystem::path(STAMPEDE_SOURCE_DIR) / "tests/fuzz/corpus" / name;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back(ss.str());
  }
  return out;
}

// Byte flips, structural characters, cuts, repeats and splices of corpus entries.
inline std::string mutate(pf::Rng& rng, const std::vector<std::string>& seeds) {
  std::string s = seeds[rng.rangeInt(0, static_cast<int>(seeds.size()))];
  static const char structural[] = "{}[],:\"-+.0123456789eE \\ntrufalse";
  const int edits = rng.rangeInt(1, 6);
  for (int i = 0; i < edits; ++i) {
    const int at = s.empty() ? 0 : rng.rangeInt(0, static_cast<int>(s.size()));
    switch (rng.rangeInt(0, 6)) {
      case 0: if (!s.empty()) s[at] = static_cast<char>(rng.rangeInt(0, 256)); break;
      case 1: s.insert(s.begin() + at, structural[rng.rangeInt(0, sizeof structural - 1)]); break;
      case 2: s.erase(at, static_cast<size_t>(rng.rangeInt(0, 8))); break;
      case 3: s = s.substr(0, at); break;
      case 4: s.insert(at, s.substr(at, static_cast<size_t>(rng.rangeInt(0, 40)))); break;
      default: {
        const std::string& other = seeds[rng.rangeInt(0, static_cast<int>(seeds.size()))];
        const int from = other.empty() ? 0 : rng.rangeInt(0, static_cast<int>(other.size()));
        s.insert(at, other.substr(from, static_cast<size_t>(rng.rangeInt(0, 60))));
      }
    }
  }
  return s;
}

inline void drive(const std::string& name, int (*entry)(const uint8_t*, size_t)) {
  const auto seeds = corpus(name);
  ASSERT_FALSE(seeds.empty()) << name;
  auto run = [&](const std::string& s) { entry(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  for (const auto& s : seeds) run(s);
  run("");
  pf::log::setConsoleLevel(spdlog::level::warn);  // thousands of "ignored" lines otherwise
  pf::Rng rng(20240601u);
  for (int i = 0; i < kRuns; ++i) run(mutate(rng, seeds));
  pf::log::setConsoleLevel(spdlog::level::info);
}


}  // namespace fuzzdriver
