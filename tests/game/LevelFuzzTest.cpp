// Runs the level parsers' and the template reader's fuzz entry points (tests/fuzz) inside the
// normal test run: every corpus file, inputs nested far deeper than any stack allows, then a
// fixed number of pseudo-random mutations of them. libFuzzer builds of the
// same files (scripts/fuzz.sh) explore further.
#define LEVEL_FUZZ_NO_ENTRY
#include "fuzz/army_document_fuzz.cpp"
#include "fuzz/level_maps_fuzz.cpp"
#include "fuzz/map_string_fuzz.cpp"
#include "fuzz/saved_army_fuzz.cpp"
#include "fuzz/template_fuzz.cpp"

#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kRuns = 3000;

std::vector<std::string> corpus(const std::string& name) {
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
std::string mutate(pf::Rng& rng, const std::vector<std::string>& seeds) {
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

// Nesting of 100,000 levels in the shapes each reader meets: bare lists and objects, a deep
// value where an army or a map document expects a field, a template's children.
std::vector<std::string> deepInputs() {
  constexpr size_t kDepth = 100'000;
  auto nest = [](const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    s.reserve(kDepth * (open.size() + close.size()) + inner.size());
    for (size_t i = 0; i < kDepth; ++i) s += open;
    s += inner;
    for (size_t i = 0; i < kDepth; ++i) s += close;
    return s;
  };
  return {
      nest("[", "", "]"),
      nest("{\"a\":", "1", "}"),
      "{\"enemys\":" + nest("[", "", "]") + ",\"allies\":{\"blood\":1,\"power\":1,\"armor\":1}}",
      "{\"level_3\":" + nest("{\"boss\":", "1", "}") + "}",
      nest("{\"name\":\"n\",\"children\":[", "{\"name\":\"leaf\"}", "]}"),
      std::string(kDepth, '['),  // never closed
  };
}

void drive(const std::string& name, int (*entry)(const uint8_t*, size_t)) {
  const auto seeds = corpus(name);
  ASSERT_FALSE(seeds.empty()) << name;
  auto run = [&](const std::string& s) { entry(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  for (const auto& s : seeds) run(s);
  run("");
  for (const std::string& s : deepInputs()) run(s);
  pf::log::setConsoleLevel(spdlog::level::warn);  // thousands of "ignored" lines otherwise
  pf::Rng rng(20240601u);
  for (int i = 0; i < kRuns; ++i) run(mutate(rng, seeds));
  pf::log::setConsoleLevel(spdlog::level::info);
}

}  // namespace

TEST(LevelFuzz, MapString) { drive("map_string", fuzzMapString); }
TEST(LevelFuzz, LevelMapsDocument) { drive("level_maps", fuzzLevelMaps); }
TEST(LevelFuzz, ArmyDocumentAndDescription) { drive("army_document", fuzzArmyDocument); }
TEST(LevelFuzz, SavedArmy) { drive("saved_army", fuzzSavedArmy); }
TEST(LevelFuzz, Template) { drive("template", fuzzTemplate); }
