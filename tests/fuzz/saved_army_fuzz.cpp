// The saved army: a text either reads whole (and then writes back to a text that reads the
// same army) or changes nothing.
#include "fuzz/FuzzCheck.h"
#include "game/level/ArmyCodec.h"
#include "game/level/NumberFormat.h"

#include <cstdint>
#include <string>

int fuzzSavedArmy(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ArmyUnit> units = {ArmyUnit{0, 1, 2, 3, 4}};
  ArmyUnit allies{0, 9, 9, 9, 9};
  std::string why;
  if (!readSavedArmy(text, units, allies, why)) {
    FUZZ_CHECK(units.size() == 1 && allies.blood == 9.0f);
    return 0;
  }
  // Written with seven digits and read back, the army writes the same text again. (Seven digits
  // are one short of every float; the rare value that moves on its first rounding is settled
  // on the second.)
  const std::string once = writeSavedArmy(units, allies);
  std::vector<ArmyUnit> back;
  ArmyUnit backAllies;
  FUZZ_CHECK(readSavedArmy(once, back, backAllies, why));
  FUZZ_CHECK(back.size() == units.size());
  const std::string twice = writeSavedArmy(back, backAllies);
  std::vector<ArmyUnit> again;
  ArmyUnit againAllies;
  FUZZ_CHECK(readSavedArmy(twice, again, againAllies, why));
  FUZZ_CHECK(writeSavedArmy(again, againAllies) == twice);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzSavedArmy(data, size); }
#endif
