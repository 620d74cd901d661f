// Army documents and army descriptions: every description the document parser stores reads
// back as an army, and a description either reads whole or changes nothing.
#include "fuzz/FuzzCheck.h"
#include "game/level/ArmyCodec.h"
#include "game/level/LevelDocuments.h"

#include <cstdint>
#include <string>

int fuzzArmyDocument(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LevelDocumentParse doc = parseArmyDocument(text);
  for (const auto& e : doc.entries) {
    FUZZ_CHECK(e.text.front() == '{' && e.text.back() == '}');
    std::vector<ArmyUnit> units;
    ArmyUnit allies;
    std::string why;
    // Short normalised texts ("{}") are absent for the army loader; longer ones must read.
    if (e.text.size() >= ARMY_TEXT_MIN_CHARS) FUZZ_CHECK(readArmyDescription(e.text, units, allies, why));
  }

  std::vector<ArmyUnit> units = {ArmyUnit{0, 1, 2, 3, 4}};
  ArmyUnit allies{0, 9, 9, 9, 9};
  std::string why;
  if (!readArmyDescription(text, units, allies, why)) {
    FUZZ_CHECK(units.size() == 1 && allies.blood == 9.0f);
    FUZZ_CHECK(!why.empty());
  }
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzArmyDocument(data, size); }
#endif
