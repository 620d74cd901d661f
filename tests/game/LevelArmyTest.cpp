// Army records: where they come from, the generated values, and the level outcomes.
#include "LevelTestSupport.h"

#include "game/level/ArmyBook.h"
#include "game/level/LevelOutcomes.h"
#include "game/level/TrackGenerator.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <functional>
#include <limits>
#include <map>
#include <set>

using P = PlayerPrefsUtil;

class LevelArmy : public LevelEnv {
protected:
  void SetUp() override {
    LevelEnv::SetUp();
    army.loadText = [this](const std::string& path) -> const std::string* {
      auto it = resources.find(path);
      return it == resources.end() ? nullptr : &it->second;
    };
  }
  ArmyBook army;
  std::map<std::string, std::string> resources;
};

TEST_F(LevelArmy, RequiredPlayerLevel) {
  const std::pair<int, int> cases[] = {{1, 0},   {5, 4},   {16, 12}, {20, 16}, {29, 23}, {30, 24}, {31, 24},
                                       {40, 28}, {50, 33}, {51, 34}, {80, 42}, {81, 43}, {84, 44}, {100, 48}};
  for (auto [level, expected] : cases) EXPECT_EQ(ArmyBook::getRequireLvPlayer(level), expected) << level;
}

TEST_F(LevelArmy, BossLevelThree) {
  GameRes::Level(3);
  army.GenEnemy(3);
  ASSERT_EQ(army.ListEnemys.size(), 1u);
  EXPECT_EQ(army.ListEnemys[0], (ArmyUnit{1, 88, 88, 1.5f, 88}));
  EXPECT_EQ(army.alliesInfo.blood, 10.0f);
  EXPECT_EQ(army.alliesInfo.power, 10.0f);
  EXPECT_EQ(army.alliesInfo.armor, 1.0f);
  EXPECT_TRUE(log.contains("checkplay: gen boss b=88,p=88,a=1.5, lvP=1, lvAr=1"));
  EXPECT_TRUE(log.contains("checkplay: gen ally b=10,p=10,a=1"));

  P::TypeBattleFight(2);
  army.GenEnemy(3);
  EXPECT_FLOAT_EQ(army.ListEnemys[0].power, 70.4f);
}

TEST_F(LevelArmy, OrdinaryLevelFour) {
  GameRes::Level(4);
  army.GenEnemy(4);
  ASSERT_EQ(army.ListEnemys.size(), 9u);
  for (const auto& u : army.ListEnemys) EXPECT_EQ(u, (ArmyUnit{0, 11, 11, 1, 11}));
  EXPECT_TRUE(log.contains("checkplay: gen enemy num=9, b=11, p=11, a=1, top=99, tob=99"));
}

TEST_F(LevelArmy, LevelTwentyAlliesAreCappedWithOrWithoutTheReduction) {
  GameRes::Level(20);
  std::set<size_t> sizes;
  for (uint32_t s = 1; s <= 200; ++s) {
    seed(s);
    army.GenEnemy(20);
    sizes.insert(army.ListEnemys.size());
    EXPECT_EQ(army.ListEnemys[0], (ArmyUnit{0, 15, 15, 3, 15}));
    EXPECT_FLOAT_EQ(army.alliesInfo.blood, 15.0f / 1.4f);
    EXPECT_FLOAT_EQ(army.alliesInfo.power, 15.0f / 1.4f);
    EXPECT_EQ(army.alliesInfo.armor, 3.0f);
  }
  EXPECT_EQ(sizes, (std::set<size_t>{16, 25}));

  P::IsUpInfoAlly(0);  // uncapped: (TB - e + 5) / k and (TP - e) / k with 25 units
  pf::seedSharedRandom(1);
  for (uint32_t s = 1;; ++s) {
    seed(s);
    army.GenEnemy(20);
    if (army.ListEnemys.size() == 25) break;
  }
  EXPECT_FLOAT_EQ(army.alliesInfo.blood, (375.0f - 160.0f + 5.0f) / 25.0f);
  EXPECT_FLOAT_EQ(army.alliesInfo.power, (375.0f - 160.0f) / 25.0f);
}

TEST_F(LevelArmy, LevelFortySpreadsTheLeftOutStrength) {
  GameRes::Level(40);
  std::set<size_t> sizes;
  for (uint32_t s = 1; s <= 500; ++s) {
    seed(s);
    army.GenEnemy(40);
    const size_t n = army.ListEnemys.size();
    sizes.insert(n);
    // n0 in 35..41, d = 45 - n0; two-thirds of n0 with a 30 % chance.
    const float X = 1 + 18;
    bool matched = false;
    for (int n0 = 35; n0 <= 41; ++n0)
      for (int n1 : {n0, 2 * n0 / 3})
        if (static_cast<size_t>(n1) == n) {
          const float blood = X + static_cast<float>(45 - n0) * X / static_cast<float>(n1);
          matched = matched || army.ListEnemys[0].blood == blood;
        }
    EXPECT_TRUE(matched) << n << " " << army.ListEnemys[0].blood;
    EXPECT_EQ(army.ListEnemys[0].armor, 5.0f);
  }
  for (size_t n = 35; n <= 41; ++n) EXPECT_TRUE(sizes.count(n)) << n;
  EXPECT_TRUE(sizes.count(23));  // 2 * 35 / 3
}

TEST_F(LevelArmy, LateLevelsBeforeTheCurrentOneUseTheEarlyAllies) {
  GameRes::Level(5);
  army.GenEnemy(20);
  EXPECT_FLOAT_EQ(army.alliesInfo.blood, 14 * 0.9f);
  EXPECT_FLOAT_EQ(army.alliesInfo.armor, 3 * 0.9f);
}

TEST_F(LevelArmy, AllyStrengthStaysPositiveAtEveryLevel) {
  for (int level = 16; level <= 400; ++level) {
    GameRes::Level(level);
    seed(static_cast<uint32_t>(level));
    army.GenEnemy(level);
    EXPECT_GT(army.alliesInfo.blood, 0.0f) << level;
    EXPECT_GT(army.alliesInfo.power, 0.0f) << level;
  }
}

TEST_F(LevelArmy, SourcesInOrderWithFallbacks) {
  struct Case {
    const char* saved;
    const char* config;
    const char* resource;
    ArmySource source;
    size_t units;
  } cases[] = {
      {R"({"enemys":[{"typeEnemy":1,"blood":5,"power":5,"armor":1}]})", R"({"boss":{"blood":1,"power":1,"armor":1}})",
       nullptr, ArmySource::Saved, 1},
      {"", R"({"enemys":{"count":3,"blood":1,"power":1,"armor":1}})", R"({"enemys":{"count":5,"blood":1,"power":1,"armor":1}})",
       ArmySource::Config, 3},
      {"short", "{}", R"({"enemys":{"count":5,"blood":1,"power":1,"armor":1}})", ArmySource::Resource, 5},
      {"", "", "{\"a\":1}", ArmySource::Generated, 12},
      {"", "", nullptr, ArmySource::Generated, 12},
      // Broken texts count as absent: the next source is used.
      {"{\"enemys\":[{\"typeEnemy\":0}]}", R"({"enemys":{"count":"3"}})", R"({"boss":{"blood":9,"power":9,"armor":1}})",
       ArmySource::Resource, 1},
      {"", "", R"({"enemys":{"count":4,"blood":1,"power":1}})", ArmySource::Generated, 12},
  };
  for (const auto& c : cases) {
    P::memdataenemy(c.saved);
    store.setString("cf_army_level_7", c.config);
    resources.clear();
    if (c.resource) resources["LevelConfig/Level7"] = c.resource;
    GameRes::Level(7);
    army.LoadArmyIfHasGen(7);
    EXPECT_EQ(army.source, c.source) << c.saved << " | " << c.config;
    EXPECT_EQ(army.ListEnemys.size(), c.units) << c.saved << " | " << c.config;
    // Whatever the source, the level now has a saved army that restores the same record.
    ArmyBook again;
    again.loadText = army.loadText;
    again.LoadArmyIfHasGen(7);
    EXPECT_EQ(again.source, ArmySource::Saved);
    EXPECT_EQ(again.ListEnemys, army.ListEnemys);
    EXPECT_EQ(again.alliesInfo.power, army.alliesInfo.power);
  }
}

TEST_F(LevelArmy, RestoredGeneratedArmyEqualsTheFirstBuild) {
  GameRes::Level(20);
  army.LoadArmyIfHasGen(20);  // allies 15 / 1.4 are not exact in seven digits
  const auto first = army.ListEnemys;
  const auto allies = army.alliesInfo;
  ArmyBook again;
  again.LoadArmyIfHasGen(20);
  EXPECT_EQ(again.ListEnemys, first);
  EXPECT_EQ(again.alliesInfo, allies);
  EXPECT_TRUE(log.contains("checkplay: save list enemy={\"enemys\":[{\"typeEnemy\":0,\"blood\":15,"));
  EXPECT_TRUE(log.contains("checkplay: load enemy mem="));
}

TEST_F(LevelArmy, DescriptionWithoutAlliesKeepsThePreviousAllies) {
  army.alliesInfo = {0, 42, 43, 4, 42};
  resources["LevelConfig/Level7"] = R"({"boss":{"blood":9,"power":9,"armor":1}})";
  army.LoadArmyIfHasGen(7);
  EXPECT_EQ(army.alliesInfo.blood, 42.0f);
  EXPECT_EQ(army.alliesInfo.power, 43.0f);
}

class LevelOutcomesTest : public LevelEnv {
protected:
  LevelCatalog catalog = sampleCatalog();
  TrackGenerator track{catalog};
};

TEST_F(LevelOutcomesTest, WinningMovesOnAndClearsTheLevel) {
  GameRes::Level(3);
  P::MemMapgen("2000,2001,2002");
  P::memdataenemy("{\"enemys\":[]}");
  P::IsSecondPlay(1);
  P::memCastleCurr(4);
  P::maxCurrentDamageEnemy(30);
  track.listCurr = {catalog.mapItemJump[0]};
  LevelOutcomes::OnWinning(track);
  EXPECT_EQ(GameRes::Level(), 4);
  EXPECT_EQ(P::MemMapgen(), "");
  EXPECT_EQ(P::memdataenemy(), "");
  EXPECT_EQ(P::IsSecondPlay(), 0);
  EXPECT_EQ(P::memCastleCurr(), -1);
  EXPECT_EQ(P::maxCurrentDamageEnemy(), -1);
  EXPECT_EQ(P::currentBossHeadSkin(), 2);
  EXPECT_EQ(P::memIdxbonusMap(), -1);  // a bonus level after winning level 3
  EXPECT_TRUE(track.listCurr.empty());
}

TEST_F(LevelOutcomesTest, BonusAfterEveryThirdWinAndEnemyLevelsOnEveryThirdLevel) {
  P::EnemyLevelHealth(50);  // above the DEF level: no catch-up step, only the every-third +1
  for (int won = 1; won <= 9; ++won) {
    GameRes::Level(won);
    P::memIdxbonusMap(-2);
    const int h = P::EnemyLevelHealth();
    LevelOutcomes::OnWinning(track);
    EXPECT_EQ(P::memIdxbonusMap() == -1, won % 3 == 0) << won;
    EXPECT_EQ(P::EnemyLevelHealth(), h + ((won + 1) % 3 == 0 ? 1 : 0)) << won;
  }
}

// Health catches up with the defence level, attack with the attack level, each on its own
// step, both plus one whenever the new level is a multiple of 3. The two player levels differ,
// so a pair read from the other's upgrade, or left without its catch-up, shows.
TEST_F(LevelOutcomesTest, CatchUpSequencesOfBothPairs) {
  using Seq = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    int defLevel, atkLevel;
    int health, attack;  // on entry, both steps 0
    Seq healthSeen, attackSeen;
  };
  // Wins of levels 10 to 14: the new levels 12 and 15 add one to both.
  const Case cases[] = {
      // DEF 7: the first win sets the step to 7 / 3 = 2; then +1 and +2 make 5; then 7, capped,
      // step back to 0; it stays, plus one at the new level 15.
      // ATK 12: step 4; then +1 and +4 make 7; 11; 15 capped to 12; then +1 at 15.
      {"defence 7, attack 12", 7, 12, 2, 2,
       Seq{{2, 2}, {5, 2}, {7, 0}, {7, 0}, {8, 0}}, Seq{{2, 4}, {7, 4}, {11, 4}, {12, 0}, {13, 0}}},
      // The same the other way round: neither pair may borrow the other's level.
      {"defence 12, attack 7", 12, 7, 2, 2,
       Seq{{2, 4}, {7, 4}, {11, 4}, {12, 0}, {13, 0}}, Seq{{2, 2}, {5, 2}, {7, 0}, {7, 0}, {8, 0}}},
      // Already level with the player: only the every-third +1.
      {"attack already caught up", 1, 3, 5, 3, Seq{{5, 0}, {6, 0}, {6, 0}, {6, 0}, {7, 0}},
       Seq{{3, 0}, {4, 0}, {4, 0}, {4, 0}, {5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P::DEFLevel(c.defLevel);
    P::ATKLevel(c.atkLevel);
    P::EnemyLevelHealth(c.health);
    P::EnemyLevelHealthDelta(0);
    P::EnemyLevelAttack(c.attack);
    P::EnemyLevelAttackDelta(0);
    GameRes::Level(10);
    Seq health, attack;
    for (int i = 0; i < 5; ++i) {
      LevelOutcomes::OnWinning(track);
      health.push_back({P::EnemyLevelHealth(), P::EnemyLevelHealthDelta()});
      attack.push_back({P::EnemyLevelAttack(), P::EnemyLevelAttackDelta()});
    }
    EXPECT_EQ(health, c.healthSeen);
    EXPECT_EQ(attack, c.attackSeen);
  }
}

TEST_F(LevelOutcomesTest, CatchUpSteps) {
  struct Case {
    int level, delta, player;
    int newLevel, newDelta;
  } cases[] = {
      {2, 0, 7, 2, 2}, {2, 2, 7, 4, 2}, {6, 2, 7, 7, 0}, {7, 0, 7, 7, 0}, {0, 0, 2, 0, 1}, {0, 0, 5, 0, 1},
      {1, 0, 12, 1, 4}, {9, 0, 3, 9, 0},
  };
  for (const auto& c : cases) {
    int l = c.level, d = c.delta;
    LevelOutcomes::catchUp(l, d, c.player);
    EXPECT_EQ(l, c.newLevel) << c.level << "," << c.delta << "," << c.player;
    EXPECT_EQ(d, c.newDelta) << c.level << "," << c.delta << "," << c.player;
  }
}

TEST_F(LevelOutcomesTest, LosingKeepsTheArmyAndAsksForANewTrack) {
  GameRes::Level(12);
  P::MemMapgen("2000,2001,2002");
  P::memdataenemy("{\"enemys\":[]}");
  track.listCurr = {catalog.mapItemJump[0]};
  LevelOutcomes::OnFightingLose(track);
  EXPECT_EQ(GameRes::Level(), 12);
  EXPECT_EQ(P::MemMapgen(), "");
  EXPECT_EQ(P::memdataenemy(), "{\"enemys\":[]}");
  EXPECT_EQ(P::IsSecondPlay(), 1);
  EXPECT_TRUE(track.listCurr.empty());
}

TEST_F(LevelOutcomesTest, FinishingABonusReturnsToNormalLevels) {
  GameRes::Level(4);
  P::memIdxbonusMap(1);
  P::MemMapgen("x");
  std::string event;
  LevelOutcomes::FinishBonus(track, [&](const std::string& e) { event = e; });
  EXPECT_EQ(P::memIdxbonusMap(), -2);
  EXPECT_EQ(P::MemMapgen(), "");
  EXPECT_EQ(event, "level_003_bonus_win");
}

// Stored numbers at the ends of the int range, as a damaged or edited store holds them: every
// reader brings them into range before its arithmetic, so nothing wraps.
TEST_F(LevelOutcomesTest, ExtremeStoredNumbersDoNotWrap) {
  constexpr int MAX = std::numeric_limits<int>::max();
  constexpr int MIN = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    std::function<void()> store;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"LevelMax", [] { GameRes::Level(MAX); },
       [] { EXPECT_EQ(GameRes::Level(), GameRes::MAX_LEVEL); }},
      {"LevelMin", [] { GameRes::Level(MIN); }, [] { EXPECT_EQ(GameRes::Level(), 2); }},
      {"LevelSixtyMillion", [] { GameRes::Level(60'000'000); },
       [] { EXPECT_EQ(GameRes::Level(), GameRes::MAX_LEVEL); }},
      {"EnemyLevelsMax",
       [] {
         GameRes::Level(2);  // the next level, 3, raises both enemy levels
         P::EnemyLevelHealth(MAX);
         P::EnemyLevelAttack(MAX);
         P::EnemyLevelHealthDelta(MAX);
         P::DEFLevel(MAX);
       },
       [] {
         EXPECT_GT(P::EnemyLevelHealth(), 0);
         EXPECT_GT(P::EnemyLevelAttack(), 0);
         EXPECT_LE(P::EnemyLevelHealth(), P::MAX_STRENGTH_LEVEL);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.store();
    LevelOutcomes::OnWinning(track);
    c.check();
  }
}

TEST_F(LevelArmy, ExtremeEnemyStrengthLevelsGiveAStrongArmyNotANegativeOne) {
  P::enemyLvArmor(std::numeric_limits<int>::max());
  P::enemyLvPower(std::numeric_limits<int>::max());
  for (int level : {4, 6}) {  // ordinary enemies and a boss
    army.GenEnemy(level);
    ASSERT_FALSE(army.ListEnemys.empty());
    EXPECT_GT(army.ListEnemys[0].blood, 1000.0f) << level;
    EXPECT_GT(army.ListEnemys[0].power, 1000.0f) << level;
    EXPECT_GT(army.ListEnemys[0].armor, 1000.0f) << level;
  }
}
