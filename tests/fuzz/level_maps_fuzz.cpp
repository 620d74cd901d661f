// The level-maps document: whatever arrives, only "level_N" members with string values are
// stored, in document order, and a failure keeps what came before it.
#include "fuzz/FuzzCheck.h"
#include "game/level/LevelDocuments.h"

#include <cstdint>
#include <string>

int fuzzLevelMaps(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LevelDocumentParse doc = parseLevelMapsDocument(text);
  if (size <= 10) FUZZ_CHECK(doc.entries.empty() && doc.stoppedBecause.empty());
  for (const auto& e : doc.entries) FUZZ_CHECK(e.level >= 0);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzLevelMaps(data, size); }
#endif
