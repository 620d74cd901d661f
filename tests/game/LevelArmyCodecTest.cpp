// Army texts: the saved army, army descriptions and the remote level documents.
#include "LevelTestSupport.h"

#include "game/level/ArmyCodec.h"
#include "game/level/LevelController.h"
#include "game/level/LevelDocuments.h"
#include "platform/store/KeyValueStore.h"

// Compares the whole text, which pins the member order, the lack of spaces and whole floats
// written without a decimal point (13, not 13.0). A unit's values are type, blood, power, armor
// and originBlood; the allies' type is not written.
TEST(LevelArmyCodec, SavedArmyHasTheDocumentedForm) {
  const std::vector<ArmyUnit> units = {{0, 13, 13, 1, 13}, {1, 66, 66, 1.5f, 66}};
  const ArmyUnit allies{0, 12, 12, 2, 12};
  EXPECT_EQ(writeSavedArmy(units, allies),
            "{\"enemys\":[{\"typeEnemy\":0,\"blood\":13,\"power\":13,\"armor\":1,\"originBlood\":13},"
            "{\"typeEnemy\":1,\"blood\":66,\"power\":66,\"armor\":1.5,\"originBlood\":66}],"
            "\"allies\":{\"blood\":12,\"power\":12,\"armor\":2,\"originBlood\":12}}");
  // An empty army still writes its "enemys" list. Leaving it out would make the save unreadable,
  // because the reader refuses a text without that member.
  EXPECT_EQ(writeSavedArmy({}, allies), "{\"enemys\":[],\"allies\":{\"blood\":12,\"power\":12,\"armor\":2,\"originBlood\":12}}");
}

// Equality is exact, so the writer must print enough digits for 10.71429f to come back as the same
// float. The second unit has blood 88 but originBlood 80, which would expose a reader that mixed
// up the two or always copied one from the other.
TEST(LevelArmyCodec, SavedArmyReadsBackWhatWasWritten) {
  const std::vector<ArmyUnit> units = {{0, 10.71429f, 8.6f, 3, 10.71429f}, {1, 88, 70.4f, 1.5f, 80}};
  const ArmyUnit allies{0, 12.5f, 12, 2, 12.5f};
  std::vector<ArmyUnit> back;
  ArmyUnit backAllies;
  std::string why;
  ASSERT_TRUE(readSavedArmy(writeSavedArmy(units, allies), back, backAllies, why)) << why;
  EXPECT_EQ(back, units);
  EXPECT_EQ(backAllies, allies);
}

// originBlood is the one optional member of a unit: here it becomes 13, taken from blood. "allies"
// may be absent as well, and the caller's values then stand, so callers must fill them in
// beforehand.
TEST(LevelArmyCodec, MissingOriginBloodIsTheBlood) {
  std::vector<ArmyUnit> units;
  ArmyUnit allies{0, 1, 1, 1, 1};
  std::string why;
  ASSERT_TRUE(readSavedArmy(R"({"enemys":[{"typeEnemy":0,"blood":13,"power":12,"armor":1}]})", units, allies, why));
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].originBlood, 13.0f);
  EXPECT_EQ(allies, (ArmyUnit{0, 1, 1, 1, 1}));  // no "allies": left as they were
}

TEST(LevelArmyCodec, MalformedSavedArmiesChangeNothing) {
  // Each text breaks one rule. 70000 is above the 16-bit limit of 32767, and 1e300 is far above
  // the largest float, about 3.4e38. In the last one the list is fine but the allies lack members,
  // so a reader can't store the units before it has checked the allies.
  const char* bad[] = {
      "not json at all",
      "[1,2,3]",
      R"({"allies":{"blood":1,"power":1,"armor":1}})",                               // no "enemys"
      R"({"enemys":{"count":3}})",                                                    // not a list
      R"({"enemys":[{"typeEnemy":0,"blood":"13","power":12,"armor":1}]})",            // a string
      R"({"enemys":[{"typeEnemy":0,"blood":13,"power":12}]})",                        // no armor
      R"({"enemys":[{"typeEnemy":70000,"blood":13,"power":12,"armor":1}]})",          // not 16-bit
      R"({"enemys":[{"typeEnemy":0,"blood":1e300,"power":12,"armor":1}]})",           // not a float
      R"({"enemys":[5]})",
      R"({"enemys":[],"allies":{"blood":1}})",
  };
  for (const char* text : bad) {
    // Filled with recognisable values, so clearing the list, adding to it or overwriting the
    // allies before the failure would show.
    std::vector<ArmyUnit> units = {{0, 1, 2, 3, 4}};
    ArmyUnit allies{0, 5, 6, 7, 8};
    std::string why;
    EXPECT_FALSE(readSavedArmy(text, units, allies, why)) << text;
    EXPECT_FALSE(why.empty()) << text;
    EXPECT_EQ(units.size(), 1u) << text;
    EXPECT_EQ(allies.blood, 5.0f) << text;
  }
}

// Boss comes first in the text, so it is units[0] with type 1; "enemys" with count 2 then adds two
// equal units of type 0. The unknown "note" is skipped, and originBlood is set from blood, since
// descriptions don't carry it.
TEST(LevelArmyCodec, DescriptionMembersApplyInTextOrder) {
  std::vector<ArmyUnit> units;
  ArmyUnit allies;
  std::string why;
  ASSERT_TRUE(readArmyDescription(
      R"({"boss":{"blood":88,"power":70.4,"armor":1.5},"note":{"x":1},"enemys":{"count":2,"blood":11,"power":12,"armor":1},"allies":{"blood":10,"power":9,"armor":1}})",
      units, allies, why))
      << why;
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0], (ArmyUnit{1, 88, 70.4f, 1.5f, 88}));
  EXPECT_EQ(units[1], (ArmyUnit{0, 11, 12, 1, 11}));
  EXPECT_EQ(units[2], units[1]);
  EXPECT_EQ(allies.power, 9.0f);
}

TEST(LevelArmyCodec, MalformedDescriptionsAddNothing) {
  // The fifth text has a valid boss before its broken allies, so a reader that added units as it
  // went would leave the boss behind. The last is a JSON string that merely contains an object's
  // text; it is not unwrapped.
  const char* bad[] = {
      R"({"enemys":{"blood":11,"power":11,"armor":1}})",                  // no count
      R"({"enemys":{"count":40000,"blood":11,"power":11,"armor":1}})",    // count beyond 16 bits
      R"({"enemys":{"count":2.5,"blood":11,"power":11,"armor":1}})",
      R"({"boss":[88,88,1.5]})",
      R"({"boss":{"blood":88,"power":88,"armor":1.5},"allies":{"blood":1}})",  // all or nothing
      R"("{\"boss\":{}}")",
  };
  for (const char* text : bad) {
    std::vector<ArmyUnit> units;
    ArmyUnit allies{0, 5, 5, 5, 5};
    std::string why;
    EXPECT_FALSE(readArmyDescription(text, units, allies, why)) << text;
    EXPECT_TRUE(units.empty()) << text;
    EXPECT_EQ(allies.blood, 5.0f) << text;
  }
}

// Only digits may follow the exact, case-sensitive prefix. Leading zeros are dropped, so level_007
// and level_7 name the same level, and a number too large for an int gives no level instead of
// wrapping.
TEST(LevelDocuments, LevelMemberNames) {
  EXPECT_EQ(levelFromMemberName("level_21"), 21);
  EXPECT_EQ(levelFromMemberName("level_007"), 7);
  EXPECT_EQ(levelFromMemberName("level_"), std::nullopt);
  EXPECT_EQ(levelFromMemberName("level_x1"), std::nullopt);
  EXPECT_EQ(levelFromMemberName("level_-3"), std::nullopt);
  EXPECT_EQ(levelFromMemberName("Level_3"), std::nullopt);
  EXPECT_EQ(levelFromMemberName("level_99999999999"), std::nullopt);
}

TEST(LevelDocuments, ArmyDocumentIsNormalisedPerLevel) {
  const auto doc = parseArmyDocument(
      R"({"level_30":{"enemys":{"count":12,"blood":20,"power":21.5,"armor":2},"boss":{"blood":300,"power":280,"armor":3}},)"
      R"("level_31":{"allies":{"blood":9,"power":9,"armor":1}},"level_32":{"other":{"a":1},"boss":null}})");
  // level_32 has no usable army, so reading stops there with a reason that names it, while the two
  // levels before it are kept.
  ASSERT_EQ(doc.entries.size(), 2u);
  EXPECT_EQ(doc.entries[0].level, 30);
  // The stored text is compact and keeps the members in document order, which matters because a
  // description is applied in text order.
  EXPECT_EQ(doc.entries[0].text,
            R"({"enemys":{"count":12,"blood":20,"power":21.5,"armor":2},"boss":{"blood":300,"power":280,"armor":3}})");
  EXPECT_EQ(doc.entries[1].text, R"({"allies":{"blood":9,"power":9,"armor":1}})");
  EXPECT_NE(doc.stoppedBecause.find("level_32"), std::string::npos);
}

class LevelDocumentsStore : public LevelEnv {};

// level_9 replaces the old value, "note" is passed over without counting, and level_010 is stored
// under 10. The number at level_11 then ends the work, so the log says 2 levels and the valid
// level_12 is never reached.
TEST_F(LevelDocumentsStore, LevelMapsStoreEachLevelUntilAFailure) {
  store.setString("cf_map_level_9", "old");
  LevelController::parLevelMaps(
      R"({"level_9":"2000,2001,2002","note":"x","level_010":"1000,2000,3000","level_11":17,"level_12":"2002,2003,2004"})");
  EXPECT_EQ(store.getString("cf_map_level_9", ""), "2000,2001,2002");
  EXPECT_EQ(store.getString("cf_map_level_10", ""), "1000,2000,3000");
  EXPECT_FALSE(store.hasKey("cf_map_level_11"));
  EXPECT_FALSE(store.hasKey("cf_map_level_12"));  // processing stopped at level_11
  EXPECT_TRUE(log.contains("checkplay: level maps: stopped after 2 levels: level_11: value is not a string"));
}

// In turn: an empty object, a cut-off text, a list and a bare string. Both parsers get each one,
// and the store must stay completely empty, without even a marker key.
TEST_F(LevelDocumentsStore, ShortOrNonObjectDocumentsStoreNothing) {
  for (const char* text : {"{}", "{\"level_1\":", "[\"level_1\",\"2000,2001,2002\"]", "\"level_1 2000,2001,2002\""}) {
    LevelController::parLevelMaps(text);
    LevelController::parInfoArmy(text);
  }
  EXPECT_EQ(store.size(), 0u);
}

// A later document replaces a level's description as a whole: the boss from the first call is
// gone, not merged with the new enemies.
TEST_F(LevelDocumentsStore, ArmyDocumentsStoreNormalisedDescriptions) {
  LevelController::parInfoArmy(R"({"level_5":{"boss":{"blood":88,"power":88,"armor":1.5}}})");
  LevelController::parInfoArmy(R"({"level_5":{"enemys":{"count":3,"blood":1,"power":2,"armor":3}}})");
  EXPECT_EQ(store.getString("cf_army_level_5", ""), R"({"enemys":{"count":3,"blood":1,"power":2,"armor":3}})");
}
