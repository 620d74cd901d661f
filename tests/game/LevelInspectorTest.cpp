// The level inspector on the game's own content: what it reports and that it leaves the
// process and the given store as they were.
#include "game/level/LevelInspector.h"
#include "platform/core/Clock.h"
#include "platform/store/MemoryStore.h"

#include <string>

#include <gtest/gtest.h>

#include <set>

using ojson = nlohmann::ordered_json;

namespace {

// Runs the inspector for one level and seed on top of a given store. The store is taken as const,
// so a test can pass the same one repeatedly and compare the results.
ojson inspect(const pf::KeyValueStore& base, int level, uint32_t seed, bool bonus = false) {
  LevelInspectOptions opt;
  opt.level = level;
  opt.seed = seed;
  opt.bonus = bonus;
  return inspectLevel(base, opt);
}

}  // namespace

// Level 12 on an empty store has neither a saved nor a configured track, so both the track and the
// army come out as generated. The map string and the length are then recomputed from the listed
// modules.
TEST(LevelInspector, ReportsEveryField) {
  pf::MemoryStore base;
  const ojson l = inspect(base, 12, 42);
  for (const char* key : {"level", "kind", "mapString", "mapLength", "modules", "pickups", "armySource", "army"})
    EXPECT_TRUE(l.contains(key)) << key;
  EXPECT_EQ(l["level"], 12);
  EXPECT_EQ(l["kind"], "generated");
  EXPECT_EQ(l["armySource"], "generated");
  ASSERT_GE(l["modules"].size(), 4u);
  // The map string lists the laid modules' codes in order.
  std::string codes;
  float length = 25 + 20;  // start area and run-out
  for (const auto& m : l["modules"]) {
    // dump() turns the numeric code into text, and a comma goes before each code but the first,
    // which is the form the map string has.
    codes += (codes.empty() ? "" : ",") + m["code"].dump();
    length += m["length"].get<float>();
  }
  EXPECT_EQ(l["mapString"], codes);
  EXPECT_FLOAT_EQ(l["mapLength"].get<float>(), length);
  ASSERT_TRUE(l["army"].is_object());
  EXPECT_EQ(l["army"]["enemys"].size(), 1u);  // level 12: the boss
  EXPECT_TRUE(l["army"]["allies"].is_object());
}

TEST(LevelInspector, SameSeedSameLevel) {
  pf::MemoryStore base;
  EXPECT_EQ(inspect(base, 37, 7).dump(), inspect(base, 37, 7).dump());
  bool differs = false;
  // Two seeds may happen to give the same track, so one difference from seed 7 among seeds 8 to 13
  // is enough. The loop stops at the first one found.
  for (uint32_t s = 8; s < 14 && !differs; ++s) differs = inspect(base, 37, s)["mapString"] != inspect(base, 37, 7)["mapString"];
  EXPECT_TRUE(differs);
}

// Hand-made and bonus tracks are single pieces rather than drawn lists. The hand-made one has no
// map string, so its module carries a null code, and the bonus level has no army at all.
TEST(LevelInspector, HandMadeAndBonusLevels) {
  pf::MemoryStore base;
  const ojson first = inspect(base, 1, 1);
  EXPECT_EQ(first["kind"], "handmade");
  EXPECT_EQ(first["mapString"], "");
  ASSERT_EQ(first["modules"].size(), 1u);
  EXPECT_TRUE(first["modules"][0]["code"].is_null());
  EXPECT_TRUE(first["pickups"].empty());
  EXPECT_EQ(first["armySource"], "resource");

  const ojson bonus = inspect(base, 4, 1, /*bonus=*/true);
  EXPECT_EQ(bonus["kind"], "bonus");
  EXPECT_EQ(bonus["modules"].size(), 1u);
  EXPECT_EQ(bonus["armySource"], "none");
  EXPECT_TRUE(bonus["army"].is_null());
}

TEST(LevelInspector, StartsFromTheGivenStoreAndLeavesItAlone) {
  pf::MemoryStore base;
  base.setString("mem_map_genlv", "2003,1001,0,2011,3001");
  // The configured army gives a count instead of a list, and the report below expands it to three
  // separate enemies.
  base.setString("cf_army_level_20", R"({"enemys":{"count":3,"blood":7,"power":8,"armor":1}})");
  // The stored level differs from the inspected level 20, so writing the inspected level back into
  // this store would show up in the snapshot comparison.
  base.setInt("game_res_level", 3);
  const auto before = base.snapshot();
  // Addresses are compared, not contents: a run that swaps in its own store or clock has to put
  // these same objects back before it returns.
  pf::KeyValueStore* processStore = &pf::store();
  pf::Clock* processClock = &pf::clock();

  const ojson l = inspect(base, 20, 5);
  EXPECT_EQ(l["mapString"], "2003,1001,0,2011,3001");
  EXPECT_EQ(l["modules"].size(), 5u);
  EXPECT_EQ(l["armySource"], "config");
  EXPECT_EQ(l["army"]["enemys"].size(), 3u);

  EXPECT_EQ(base.snapshot(), before);
  EXPECT_EQ(&pf::store(), processStore);
  EXPECT_EQ(&pf::clock(), processClock);
}

// Player stores hold whatever an old build, a crash or an editor left: the inspector describes
// them instead of stopping on a JSON type error or on bytes that are not UTF-8.
TEST(LevelInspector, OddStoredValuesAreDescribedNotThrown) {
  struct Case {
    const char* name;
    const char* key;
    std::string value;
  };
  const Case cases[] = {
      {"AlliesANumber", "mem_data_enemylv", R"({"enemys":[],"allies":5})"},
      {"EnemysAnObject", "mem_data_enemylv", R"({"enemys":{"a":1},"allies":{"blood":1}})"},
      {"UnitsOfAnyShape", "mem_data_enemylv", R"({"enemys":[7,{"typeEnemy":"boss"}],"allies":[]})"},
      {"MapNotUtf8", "mem_map_genlv", "2001,2002,2003\xff\xfe,2004"},
      {"DeepArmy", "mem_data_enemylv", std::string(5000, '[') + std::string(5000, ']')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pf::MemoryStore base;
    base.setInt("game_res_level", 12);
    base.setString(c.key, c.value);
    const ojson l = inspect(base, 12, 3);
    // The JSON library's plain dump() throws by default on a string that is not UTF-8, such as the
    // map with the bytes ff fe, so the text comes from dumpJson.
    const std::string line = dumpJson(l);
    EXPECT_FALSE(line.empty());
    EXPECT_NE(describeLevel(l).find("army ("), std::string::npos);
    // With exceptions turned off, parse returns a discarded value for bad input, and is_object()
    // is false for that value.
    EXPECT_TRUE(ojson::parse(line, nullptr, false).is_object());  // valid JSON, bytes replaced
  }
}

// The reported level is the clamped one, not the requested one: -5 becomes 1 and the largest int
// becomes 1,000,000.
TEST(LevelInspector, ReportsTheLevelActuallyBuilt) {
  pf::MemoryStore base;
  EXPECT_EQ(inspect(base, -5, 1)["level"], 1);
  EXPECT_EQ(inspect(base, 2147483647, 1)["level"], 1'000'000);
}

TEST(LevelInspector, ArmyStrengthsReadToOneDecimalForPeople) {
  // The report is written by hand so that the strengths are known exactly. describeLevel is then
  // tested without the inspector.
  ojson l = {{"level", 20}, {"kind", "generated"}, {"trackSource", "generated"}, {"seed", 1}, {"mapString", ""},
             {"mapLength", 100}, {"totalAllyInMap", 10}, {"modules", ojson::array()}, {"pickups", ojson::array()},
             {"armySource", "generated"}};
  // Each value shows one case of the rounding: 9.285714 gives 9.3, 15 stays without a decimal,
  // 2.95 rounds up to 3 and drops the zero, and -0.04 becomes 0 without a minus sign.
  l["army"] = ojson::parse(R"({"enemys":[{"typeEnemy":0,"blood":9.285714,"power":15,"armor":2.95}],
                               "allies":{"blood":10.71429,"power":-0.04,"armor":3}})");
  const std::string text = describeLevel(l);
  EXPECT_NE(text.find("first: blood 9.3 power 15 armor 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("allies: blood 10.7 power 0 armor 3\n"), std::string::npos) << text;
}

TEST(LevelInspector, LevelSeedsOfARunDifferAndRepeat) {
  // The run seeds include 0 and the largest 32-bit value, the two ends where a weak mix of run and
  // level would be most likely to collide.
  for (uint32_t run : {0u, 1u, 4u, 0xFFFFFFFFu}) {
    std::set<uint32_t> seen;
    for (int level = 1; level <= 200; ++level) seen.insert(levelSeed(run, level));
    // The set drops duplicates, so its size is 200 only if no two levels of the run share a seed.
    EXPECT_EQ(seen.size(), 200u) << "run seed " << run;
    EXPECT_EQ(levelSeed(run, 7), levelSeed(run, 7));
  }
  EXPECT_NE(levelSeed(1, 7), levelSeed(2, 7));
}
