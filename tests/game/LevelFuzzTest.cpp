// Runs the level parsers' fuzz entry points (tests/fuzz) inside the normal test run: every
// corpus file, then a fixed number of pseudo-random mutations of them. libFuzzer builds of the
// same files (scripts/fuzz.sh) explore further.
#define LEVEL_FUZZ_NO_ENTRY
#include "fuzz/army_document_fuzz.cpp"
#include "fuzz/level_maps_fuzz.cpp"
#include "fuzz/map_string_fuzz.cpp"
#include "fuzz/saved_army_fuzz.cpp"

#include "fuzz/FuzzDriver.h"

using fuzzdriver::drive;

TEST(LevelFuzz, MapString) { drive("map_string", fuzzMapString); }
TEST(LevelFuzz, LevelMapsDocument) { drive("level_maps", fuzzLevelMaps); }
TEST(LevelFuzz, ArmyDocumentAndDescription) { drive("army_document", fuzzArmyDocument); }
TEST(LevelFuzz, SavedArmy) { drive("saved_army", fuzzSavedArmy); }
