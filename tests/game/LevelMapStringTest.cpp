// Map strings: the text form of a track, its parsing rules and its fall-backs.
#include "LevelTestSupport.h"

#include "game/level/MapString.h"
#include "game/level/TrackGenerator.h"
#include "progression/PlayerPrefsUtil.h"

using P = PlayerPrefsUtil;
using T = Map_item_type;

// The thousands choose the list and the remainder is the index in it, so 2011 is entry 11 of the
// obstacle modules. Codes from -999 to 999 give the spacer at index 0, whatever their value. Codes
// outside the lists, including both int limits, give no slot.
TEST(LevelMapString, CodeTableMapsRangesToLists) {
  struct Case {
    int code;
    std::optional<ModuleSlot> slot;
  } cases[] = {
      {0, ModuleSlot{T::Module_empty2, 0}},    {-999, ModuleSlot{T::Module_empty2, 0}},
      {999, ModuleSlot{T::Module_empty2, 0}},  {1000, ModuleSlot{T::Jumping, 0}},
      {1999, ModuleSlot{T::Jumping, 999}},     {2011, ModuleSlot{T::Module, 11}},
      {3001, ModuleSlot{T::Speed, 1}},         {-1000, std::nullopt},
      {4000, std::nullopt},                    {INT32_MIN, std::nullopt},
      {INT32_MAX, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeModuleCode(c.code), c.slot) << c.code;
}

// One bad piece rejects the whole string, so a track is never read in part. Blanks around a piece,
// a plus sign and leading zeros are accepted.
TEST(LevelMapString, ParsingRules) {
  struct Case {
    const char* text;
    std::vector<int> codes;
    bool ignored;
    // Text that is empty or too short is ignored without a reason, while a malformed piece has to
    // supply one.
    bool saysWhy;
  } cases[] = {
      {"2000,2001", {}, true, false},  // 9 characters: no track
      {"2000,2001,2002", {2000, 2001, 2002}, false, false},
      {"2003,1005,0,2011,3001", {2003, 1005, 0, 2011, 3001}, false, false},
      {"2000, 2001 ,+2002", {2000, 2001, 2002}, false, false},
      {"-999,0000000,999", {-999, 0, 999}, false, false},
      {"2000,abc,2002", {}, true, true},
      {"2000,,2001,2002", {}, true, true},
      {"2000,2001,2002,", {}, true, true},
      {"2000,2001,99999999999", {}, true, true},
      {"2000,2001,0x10", {}, true, true},
      {"", {}, true, false},
  };
  for (const auto& c : cases) {
    const MapStringParse p = parseMapString(c.text);
    EXPECT_EQ(p.codes, c.codes) << c.text;
    EXPECT_EQ(p.ignored, c.ignored) << c.text;
    EXPECT_EQ(!p.why.empty(), c.saysWhy) << c.text;
  }
}

TEST(LevelMapString, RefusesAbsurdlyLongTracks) {
  std::string s = "0";
  // The first "0" plus this many repeats makes one code more than the limit. Cutting the leading
  // "0," afterwards leaves exactly the limit, which must still parse.
  for (size_t i = 0; i < MAP_STRING_MAX_CODES; ++i) s += ",0";
  EXPECT_TRUE(parseMapString(s).ignored);
  EXPECT_EQ(parseMapString(s.substr(2)).codes.size(), MAP_STRING_MAX_CODES);
}

class LevelMapStringStore : public LevelEnv {
protected:
  // The catalog has to stay above the generator, because members are initialised in declaration
  // order and the generator is built from it.
  LevelCatalog catalog = sampleCatalog();
  TrackGenerator gen{catalog};
};

TEST_F(LevelMapStringStore, AddMapFromStringAppendsKnownModulesAndSkipsOthers) {
  gen.addMappFromString("2003,1001,0,2999,3001,-5,4000,1004");
  std::vector<std::string> names;
  for (const auto& m : gen.listCurr) names.push_back(m.pathRes);
  // 2999 (12 obstacle modules), 4000 (no list) and 1004 (4 jump modules) are skipped quietly.
  EXPECT_EQ(names, (std::vector<std::string>{"M3", "J1", "Start", "S1", "Start"}));
  // A well-formed code that names no module is skipped on its own. Only malformed text causes this
  // message and the loss of the whole string.
  EXPECT_EQ(log.count("checkplay: ignored map string"), 0u);
}

TEST_F(LevelMapStringStore, MalformedMapStringAddsNothingAndSaysWhy) {
  // The track starts with one module, so the size check below catches both an added module and a
  // cleared list.
  gen.listCurr = {catalog.mapItemJump[0]};
  gen.addMappFromString("2003,1001,zz,2011");
  EXPECT_EQ(gen.listCurr.size(), 1u);
  // Pieces are counted from 0, so the third one is piece 2.
  EXPECT_TRUE(log.contains("checkplay: ignored map string (piece 2 'zz' is not a decimal integer)"));
}

TEST_F(LevelMapStringStore, SaveWritesCodesInTrackOrderWithCastle) {
  gen.addMappFromString("2003,1001,0,2011,3001");
  gen.SaveListCurr();
  EXPECT_EQ(P::MemMapgen(), "2003,1001,0,2011,3001");
  EXPECT_EQ(P::memCastleCurr(), -1);
  EXPECT_TRUE(log.contains("checkplay: save map=2003,1001,0,2011,3001, catle=-1"));
}

// An empty track must not overwrite the saved map, or the stored level would be lost.
TEST_F(LevelMapStringStore, SavingAnEmptyTrackKeepsTheStoredOne) {
  P::MemMapgen("2000,2001,2002");
  gen.listCurr.clear();
  gen.SaveListCurr();
  EXPECT_EQ(P::MemMapgen(), "2000,2001,2002");
}

TEST_F(LevelMapStringStore, WrongKindInAListIsSavedUnderTheList) {
  // A jump list entry marked as an obstacle module would otherwise save as 2xxx and come back
  // as a different module.
  LevelCatalog c = sampleCatalog();
  // Only the type changes. The entry stays at index 1 of the jump list, and that position decides
  // its code.
  c.mapItemJump[1].type = T::Module;
  c.buildDifficultyLists();
  TrackGenerator g{c};
  g.listCurr = {c.mapItemJump[1], c.startPieceTemplate, c.mapItemJump[0]};
  g.SaveListCurr();
  // J1 saves as 1000 + 1, the start piece as 0 and J0 as 1000 + 0, so reading the text back finds
  // the same three modules.
  EXPECT_EQ(P::MemMapgen(), "1001,0,1000");
  g.listCurr.clear();
  g.addMappFromString(P::MemMapgen());
  ASSERT_EQ(g.listCurr.size(), 3u);
  EXPECT_EQ(g.listCurr[0].pathRes, "J1");
}
