// Runs the fuzz entry points of the level parsers, the template reader, packed item lists,
// resource paths, WAV headers, animator, clip and material files, component fields (tests/fuzz) inside the normal test run: every corpus file, inputs nested far deeper than any stack allows, then a
// fixed number of pseudo-random mutations of them. libFuzzer builds of the
// same files (scripts/fuzz.sh) explore further.
#define LEVEL_FUZZ_NO_ENTRY
#include "fuzz/army_document_fuzz.cpp"
#include "fuzz/content_files_fuzz.cpp"
#include "fuzz/level_maps_fuzz.cpp"
#include "fuzz/map_string_fuzz.cpp"
#include "fuzz/packed_items_fuzz.cpp"
#include "fuzz/resource_path_fuzz.cpp"
#include "fuzz/saved_army_fuzz.cpp"
#include "fuzz/template_fuzz.cpp"
#include "fuzz/wav_header_fuzz.cpp"

#include "fuzz/FuzzDrive.h"

using fuzzdrive::drive;

TEST(LevelFuzz, MapString) { drive("map_string", fuzzMapString); }
TEST(LevelFuzz, LevelMapsDocument) { drive("level_maps", fuzzLevelMaps); }
TEST(LevelFuzz, ArmyDocumentAndDescription) { drive("army_document", fuzzArmyDocument); }
TEST(LevelFuzz, SavedArmy) { drive("saved_army", fuzzSavedArmy); }
TEST(LevelFuzz, Template) { drive("template", fuzzTemplate); }
TEST(ReaderFuzz, PackedItemList) { drive("packed_items", fuzzPackedItems); }
TEST(ReaderFuzz, ResourcePath) { drive("resource_path", fuzzResourcePath); }
TEST(ReaderFuzz, WavHeader) { drive("wav_header", fuzzWavHeader); }
TEST(ReaderFuzz, AnimatorAndClipFile) { drive("animator", fuzzAnimatorFile); }
TEST(ReaderFuzz, MaterialFile) { drive("material", fuzzMaterialFile); }
TEST(ReaderFuzz, ComponentFields) { drive("component_fields", fuzzComponentFields); }
