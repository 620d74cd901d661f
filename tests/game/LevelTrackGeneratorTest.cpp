// Track generation: which modules a level gets, drawn how, saved and restored how.
#include "LevelTestSupport.h"

#include "game/level/LevelOutcomes.h"
#include "game/level/TrackGenerator.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <set>

using P = PlayerPrefsUtil;
using T = Map_item_type;

namespace {

// Tracks are compared by resource name, which is distinct for each module of the sample catalog
// and readable when a check fails.
std::vector<std::string> names(const std::vector<ItemMapRecord>& list) {
  std::vector<std::string> out;
  for (const auto& m : list) out.push_back(m.pathRes);
  return out;
}

// Counts the modules of one kind, leaving out the last skipLast entries. Adding skipLast to the
// index, rather than subtracting it from the unsigned size, keeps a list shorter than skipLast
// from wrapping around.
int countKind(const std::vector<ItemMapRecord>& list, T kind, size_t skipLast = 0) {
  int n = 0;
  for (size_t i = 0; i + skipLast < list.size(); ++i) n += list[i].type == kind ? 1 : 0;
  return n;
}

// Modules long enough that four of them always pass the minimum length: no top-up shifts the
// pad's slot.
LevelCatalog longCatalog() {
  LevelCatalog c;
  c.startPieceTemplate = mod(T::Module_empty2, 12.5f, 1, true, "Start");
  // The classes cycle, so classes 1 to 3 get two jumps each. At 100 units a module is 16 boxes,
  // and four of them make 64, well over the largest minimum of 40.
  for (int i = 0; i < 6; ++i) c.mapItemJump.push_back(mod(T::Jumping, 100, 1 + i % 3, true, "J" + std::to_string(i)));
  for (int i = 0; i < 8; ++i) c.mapItemModule.push_back(mod(T::Module, 100, 1 + i % 4, true, "M" + std::to_string(i)));
  c.mapItemSpeed = {mod(T::Speed, 100, 1, true, "S0")};
  c.buildDifficultyLists();
  return c;
}

}  // namespace

class LevelTrackGenerator : public LevelEnv {
protected:
  LevelCatalog catalog = sampleCatalog();
  TrackGenerator gen{catalog};

  // A first play of level on a fresh generator state.
  std::vector<ItemMapRecord> firstPlay(int level) {
    gen.listCurr.clear();
    // An empty saved map and a cleared replay flag send the load down the first-play path.
    // Otherwise it would restore the previous track or build a replay.
    P::MemMapgen("");
    P::IsSecondPlay(0);
    GameRes::Level(level);
    // The pity counters in the store are left as they are, so a test can set one before calling
    // this and read it afterwards.
    gen.LoadMapifHasGen(level);
    return gen.listCurr;
  }
};

// Each class list takes the jumps first, then the obstacle modules, then the speed pads.
TEST_F(LevelTrackGenerator, DifficultyListsFollowClassesInListOrder) {
  EXPECT_EQ(names(catalog.listEndHard1), (std::vector<std::string>{"J0", "M0", "M1", "M7", "M8", "M10", "S0"}));
  EXPECT_EQ(names(catalog.listEndHard2), (std::vector<std::string>{"J1", "M2", "M3", "M9", "M11", "S1"}));
  EXPECT_EQ(names(catalog.listEndHard3), (std::vector<std::string>{"J2", "M4", "M5"}));
  EXPECT_EQ(names(catalog.listEndHard4), (std::vector<std::string>{"J3", "M6"}));
  EXPECT_EQ(catalog.mapItemModule[5].idxinList, 5);
  // idxinList is the position in the source list, not in the class list: M5 is third here but
  // keeps index 5, which its map code needs.
  EXPECT_EQ(catalog.listEndHard3[2].idxinList, 5);
}

TEST_F(LevelTrackGenerator, HandMadeLevelsUseTheirTrackAndSaveNothing) {
  for (int level = 1; level <= 3; ++level) {
    EXPECT_EQ(names(firstPlay(level)), (std::vector<std::string>{"Hand" + std::to_string(level - 1)}));
    EXPECT_EQ(P::MemMapgen(), "");
    EXPECT_EQ(gen.source, TrackSource::HandMade);
  }
}

// Level 2 has a hand-made track, but after a loss the same load call builds a generated replay and
// saves it.
TEST_F(LevelTrackGenerator, LosingAHandMadeLevelGivesAGeneratedReplay) {
  firstPlay(2);
  LevelOutcomes::OnFightingLose(gen);
  gen.LoadMapifHasGen(2);
  EXPECT_TRUE(log.contains("checkplay: gen second 0"));
  EXPECT_GE(gen.listCurr.size(), 4u);
  EXPECT_EQ(gen.source, TrackSource::Generated);
  EXPECT_GE(P::MemMapgen().size(), 11u);
}

TEST_F(LevelTrackGenerator, GeneratedTrackIsSavedAndRestoredModuleForModule) {
  seed(99);
  const auto built = firstPlay(14);
  const std::string saved = P::MemMapgen();
  ASSERT_GE(saved.size(), 11u);
  gen.listCurr.clear();
  seed(12345);  // a different clock must not matter: the saved track wins
  gen.LoadMapifHasGen(14);
  EXPECT_EQ(names(gen.listCurr), names(built));
  EXPECT_EQ(gen.source, TrackSource::Saved);
  EXPECT_TRUE(log.contains("checkplay: load mem map=" + saved));
}

TEST_F(LevelTrackGenerator, SameSeedAndStoreGiveTheSameTrack) {
  std::set<std::string> distinct;
  for (uint32_t s : {5u, 6u, 7u}) {
    std::string first;
    for (int round = 0; round < 2; ++round) {
      // A play can move this stored counter, and the counter affects the end module. It is put
      // back before each round so that both rounds start from the same state.
      P::Count4Hard4(1);
      seed(s);
      firstPlay(45);
      if (round == 0) {
        first = P::MemMapgen();
      } else {
        EXPECT_EQ(P::MemMapgen(), first) << s;
      }
    }
    distinct.insert(first);
  }
  // Without this check, a generator that ignored its seed would also pass.
  EXPECT_GT(distinct.size(), 1u);
}

TEST_F(LevelTrackGenerator, UnusableSavedMapFallsBackToGeneration) {
  // The four texts fail in different ways: a piece that is not a number, a string that is too
  // short, codes with no list, and indexes past the end of the list.
  for (const char* saved : {"2000,xx,2001,2002", "12345", "4000,4001,4002", "2999,2999,2999"}) {
    log.clear();
    gen.listCurr.clear();
    GameRes::Level(12);
    P::MemMapgen(saved);
    gen.LoadMapifHasGen(12);
    EXPECT_TRUE(log.contains("checkplay: gen start ran")) << saved;
    EXPECT_GE(gen.listCurr.size(), 4u) << saved;
    EXPECT_NE(P::MemMapgen(), saved);
  }
}

TEST_F(LevelTrackGenerator, ConfiguredTrackWinsOverGeneration) {
  store.setString("cf_map_level_12", "2003,1001,0,2011,3001");
  firstPlay(12);
  EXPECT_EQ(names(gen.listCurr), (std::vector<std::string>{"M3", "J1", "Start", "M11", "S1"}));
  EXPECT_EQ(gen.source, TrackSource::Config);
  // A configured track is saved as the current map too, so returning to the level can restore it.
  EXPECT_EQ(P::MemMapgen(), "2003,1001,0,2011,3001");
  EXPECT_TRUE(log.contains("checkplay: load from cf=2003,1001,0,2011,3001"));

  store.setString("cf_map_level_13", "4000,4001,4002");  // nothing usable: generated instead
  firstPlay(13);
  EXPECT_EQ(gen.source, TrackSource::Generated);
}

TEST_F(LevelTrackGenerator, ModuleCountByLevel) {
  struct Case {
    int level;
    std::set<int> counts;
  } cases[] = {{1, {4}}, {39, {4}}, {40, {4, 5}}, {59, {4, 5}}, {60, {5}}, {79, {5}}, {80, {5, 6, 7}}, {200, {5, 6, 7}}};
  for (const auto& c : cases) {
    std::set<int> seen;
    // Comparing sets over 200 seeds checks both directions: no count outside the expected ones
    // appears, and each expected count appears at least once.
    for (uint32_t s = 1; s <= 200; ++s) {
      seed(s);
      seen.insert(gen.GetNumitemMap(c.level));
    }
    EXPECT_EQ(seen, c.counts) << c.level;
  }
}

TEST_F(LevelTrackGenerator, MinimumLengthByLevel) {
  // The cases sit on both sides of each step, since the minimum changes just after levels 10, 20,
  // 30 and 40.
  const std::pair<int, int> cases[] = {{1, 22}, {10, 22}, {11, 24}, {20, 24}, {21, 28}, {30, 28},
                                       {31, 34}, {40, 34}, {41, 40}, {300, 40}};
  for (auto [level, units] : cases) EXPECT_EQ(TrackGenerator::minTrackUnits(level), units) << level;
}

TEST_F(LevelTrackGenerator, TopUpStopsAtTheMinimumOrAfterTenModules) {
  LevelCatalog c;
  c.startPieceTemplate = mod(T::Module_empty2, 12.5f, 1, true, "Start");
  for (int i = 0; i < 20; ++i) c.mapItemModule.push_back(mod(T::Module, 25, 1, true, "M" + std::to_string(i)));
  c.buildDifficultyLists();
  TrackGenerator g{c};
  // 25-unit modules are 4 boxes: four give 16, two more reach 22 (level 5).
  g.GenListMapCurr(5, 4, c.mapItemModule[0], false);
  EXPECT_EQ(g.listCurr.size(), 6u);
  // The logged length is the one before the top-up. The two extra modules raise it from 16 to 20
  // and then to 24, which passes 22.
  EXPECT_TRUE(log.contains("checkplay: tolen=16, minlen=22"));

  // The generator works on the catalog it was built from, so this change reaches it. Fourteen
  // modules of length 1 come to less than three boxes of 6.25, so the minimum of 40 is out of
  // reach and only the limit of ten stops the top-up.
  for (auto& m : c.mapItemModule) m.length = 1.0f;
  g.GenListMapCurr(50, 4, c.mapItemModule[0], false);
  EXPECT_EQ(g.listCurr.size(), 14u);  // 4, then ten more at most
}

TEST_F(LevelTrackGenerator, SpacersFollowModulesWithoutAClearEndWhenTheEndOverhangs) {
  LevelCatalog c;
  c.startPieceTemplate = mod(T::Module_empty2, 12.5f, 1, true, "Start");
  for (int i = 0; i < 6; ++i)
    c.mapItemModule.push_back(mod(T::Module, 100, 1, true, "M" + std::to_string(i), false, /*emptyEnd=*/false));
  c.mapItemModule.push_back(mod(T::Module, 100, 2, true, "End", /*overBegin=*/true));
  c.buildDifficultyLists();
  TrackGenerator g{c};
  // Four modules of 100 units already exceed the minimum for level 20, so any extra entries in the
  // track are spacers.
  g.GenListMapCurr(20, 4, c.mapItemModule[6], false);
  std::vector<bool> spacer;
  for (auto& m : g.listCurr) spacer.push_back(m.pathRes == "Start");
  // Track order: m(k=0), m(k=1), spacer, m(k=2), spacer, end.
  EXPECT_EQ(spacer, (std::vector<bool>{false, false, true, false, true, false}));
  EXPECT_EQ(g.listCurr.back().pathRes, "End");

  // Once the modules have clear ends, the overhanging end needs no spacers and the track is just
  // its four modules.
  for (auto& m : c.mapItemModule) m.isEmptyEnd = true;
  c.buildDifficultyLists();
  g.GenListMapCurr(20, 4, c.mapItemModule[6], false);
  EXPECT_EQ(g.listCurr.size(), 4u);
}

TEST_F(LevelTrackGenerator, PoolExcludesTheEndHardModulesAndLateModulesEarly) {
  for (uint32_t s = 1; s <= 300; ++s) {
    seed(s);
    gen.GenListMapCurr(12, 4, catalog.mapItemModule[0], false);
    // The last entry is the end module M0 itself, so the loop stops before it and checks only the
    // modules drawn from the pool.
    for (size_t i = 0; i + 1 < gen.listCurr.size(); ++i) {
      const auto& m = gen.listCurr[i];
      EXPECT_NE(m.pathRes, "M0");
      EXPECT_LE(m.hardlevel, 3);
      EXPECT_TRUE(m.isUse4StartLevel) << m.pathRes;
      EXPECT_NE(m.type, T::Speed);
    }
  }
}

TEST_F(LevelTrackGenerator, SpeedPadThresholds) {
  // The pad is placed when draw(100) is below the threshold: count the draws that place it.
  auto chance = [](int level, bool replay) {
    int n = 0;
    // Counting the draws 0 to 99 that lie below the threshold gives the chance in percent: a
    // threshold of 25 is met by 0 to 24, which is 25 draws. In each case below, a replay adds 15.
    for (int r = 0; r < 100; ++r) n += TrackGenerator::speedPadThreshold(level, replay) > static_cast<float>(r);
    return n;
  };
  struct Case {
    int level;
    int first, replay;
  } cases[] = {{10, 25, 40}, {15, 25, 40}, {11, 40, 55}, {14, 40, 55}, {12, 49, 64}, {13, 49, 64}, {21, 40, 55}};
  for (const auto& c : cases) {
    EXPECT_EQ(chance(c.level, false), c.first) << c.level;
    EXPECT_EQ(chance(c.level, true), c.replay) << c.level;
  }
}

TEST_F(LevelTrackGenerator, SpeedPadChanceOverManySeeds) {
  LevelCatalog c = longCatalog();
  TrackGenerator g{c};
  struct Case {
    int level;
    bool replay;
    int percent;
  } cases[] = {{9, false, 100}, {10, false, 25}, {11, false, 40}, {12, false, 49}, {12, true, 64}, {10, true, 40}};
  for (const auto& tc : cases) {
    // GenListMapCurr is called directly here, so the replay flag it reads has to be set in the
    // store first.
    P::IsSecondPlay(tc.replay ? 1 : 0);
    int pads = 0;
    const int runs = 2000;
    for (uint32_t s = 1; s <= runs; ++s) {
      seed(s * 7919u);
      g.GenListMapCurr(tc.level, 4, c.mapItemModule[0], true);
      // The end passed in is an obstacle module, so a speed module found in the track can only be
      // the pad.
      const int n = countKind(g.listCurr, T::Speed);
      ASSERT_LE(n, 1);
      pads += n;
      // In a track of five the end is at index 4, so the pad may stand at 0 to 2 but not at 3.
      if (n) {
        // Never directly before the end module.
        EXPECT_LT(std::find_if(g.listCurr.begin(), g.listCurr.end(), [](auto& m) { return m.type == T::Speed; }) -
                      g.listCurr.begin(),
                  static_cast<long>(g.listCurr.size()) - 2);
      }
    }
    // With 2000 runs, a chance near one half has a standard deviation of about 1.1 points, so the
    // margin is roughly three deviations. The seeds are fixed, so the result repeats.
    EXPECT_NEAR(100.0 * pads / runs, tc.percent, 3.5) << tc.level << (tc.replay ? " replay" : "");
  }
}

TEST_F(LevelTrackGenerator, NoSpeedPadWhenTheEndIsASpeedModule) {
  LevelCatalog c = longCatalog();
  TrackGenerator g{c};
  for (uint32_t s = 1; s <= 100; ++s) {
    seed(s);
    // Level 9 would otherwise get a pad on every draw, so a count of one shows that the speed end
    // suppresses it.
    g.GenListMapCurr(9, 4, c.mapItemSpeed[0], true);
    EXPECT_EQ(countKind(g.listCurr, T::Speed), 1);  // only the end
  }
}

TEST_F(LevelTrackGenerator, EarlyFirstPlaysNeverGetASpeedPad) {
  for (uint32_t s = 1; s <= 300; ++s) {
    seed(s);
    const auto list = firstPlay(4 + s % 5);  // levels 4..8, beyond the hand-made ones
    // The end module is left out because a first play may end on a speed module, which is not a
    // pad.
    EXPECT_EQ(countKind(list, T::Speed, /*skipLast=*/1), 0) << s;
  }
}

TEST_F(LevelTrackGenerator, ClassThreePityCounter) {
  auto isClass3 = [](const ItemMapRecord& m) { return m.hardlevel == 3; };
  // Four misses raise the chance 18, 36, 54, 72 %; a counter of 4 on entry is certain. The
  // early levels 11 to 15 draw their end with the same counter as levels 16 to 20.
  for (int level : {17, 12}) {
    SCOPED_TRACE(level);
    for (int counter = 0; counter <= 4; ++counter) {
      int hits = 0;
      const int runs = 1500;
      for (uint32_t s = 1; s <= runs; ++s) {
        // The counter is set again before each run, because the previous run either cleared it or
        // raised it.
        P::Count4Hard3(counter);
        seed(s * 104729u);
        const auto list = firstPlay(level);
        const bool hit = isClass3(list.back());
        hits += hit;
        // A hit resets the counter, a miss leaves it one higher.
        ASSERT_EQ(P::Count4Hard3(), hit ? 0 : counter + 1) << "seed " << s;
      }
      // Counters 0 to 3 give 18, 36, 54 and 72 percent. The formula would give 90 for a counter of
      // 4, but that case is certain, so it is set to 100 and allowed no margin.
      const int expected = counter == 4 ? 100 : 18 * (counter + 1);
      EXPECT_NEAR(100.0 * hits / runs, expected, counter == 4 ? 0.0 : 4.0) << counter;
    }
  }
}

TEST_F(LevelTrackGenerator, ClassFourPityCounter) {
  for (int counter = 0; counter <= 4; ++counter) {
    int hits = 0;
    const int runs = 1500;
    for (uint32_t s = 1; s <= runs; ++s) {
      P::Count4Hard4(counter);
      seed(s * 15485863u);
      hits += firstPlay(33).back().hardlevel == 4;
    }
    // Each miss adds 20 points, so counters 0 to 3 give 20 to 80 percent. At 4 the hit is certain
    // and has to occur in all runs.
    const int expected = counter == 4 ? 100 : 20 * (counter + 1);
    EXPECT_NEAR(100.0 * hits / runs, expected, counter == 4 ? 0.0 : 4.0) << counter;
  }
  // Levels 16 to 20 never end on class 4; levels from 21 leave the class-3 counter alone.
  for (uint32_t s = 1; s <= 100; ++s) {
    seed(s);
    EXPECT_NE(firstPlay(18).back().hardlevel, 4);
    // Read after the level 18 play, which moves this counter itself, so that the comparison covers
    // only the level 25 play.
    const int class3 = P::Count4Hard3();
    firstPlay(25);
    EXPECT_EQ(P::Count4Hard3(), class3);
  }
}

TEST_F(LevelTrackGenerator, EarlyLevelsShareTheClassThreeCounter) {
  // A counter of 4 makes class 3 certain, so one play is enough to check the end module and the
  // reset.
  P::Count4Hard3(4);
  const auto list = firstPlay(12);
  EXPECT_EQ(list.back().hardlevel, 3);
  EXPECT_TRUE(list.back().isUse4StartLevel);
  EXPECT_EQ(P::Count4Hard3(), 0);
  // Levels up to 10 leave it alone.
  P::Count4Hard3(2);
  for (uint32_t s = 1; s <= 50; ++s) {
    seed(s);
    // This covers levels 4 to 10, skipping the hand-made ones, which draw no end module.
    firstPlay(4 + s % 7);
    EXPECT_EQ(P::Count4Hard3(), 2);
  }
}

TEST_F(LevelTrackGenerator, EarlyEndModulesAreEarlyModules) {
  for (uint32_t s = 1; s <= 300; ++s) {
    seed(s);
    for (bool start : {true, false}) {
      auto m = gen.genItemMapEnd4StartLevel(start, 7);
      ASSERT_TRUE(m);
      EXPECT_TRUE(m->isUse4StartLevel);
      // Written as exclusions because a class below 1 also counts as an early end module.
      EXPECT_FALSE(m->hardlevel == 2 || m->hardlevel == 3 || m->hardlevel == 4);
      if (!start) {
        EXPECT_NE(m->type, T::Speed);  // an early replay never ends on a speed module
      }
    }
  }
  EXPECT_TRUE(log.contains("checkplay: genItemMapEnd4StartLevel isGenStart=False, level=7"));
}

TEST_F(LevelTrackGenerator, NoQualifyingEndModuleFallsBackWithAMessage) {
  LevelCatalog c = sampleCatalog();
  for (auto& m : c.mapItemJump) m.isUse4StartLevel = false;
  for (auto& m : c.mapItemModule) m.isUse4StartLevel = false;
  // The speed modules lose the flag too, since a first play may end on one and would still find a
  // candidate.
  for (auto& m : c.mapItemSpeed) m.isUse4StartLevel = false;
  c.buildDifficultyLists();
  TrackGenerator g{c};
  // The draw itself returns nothing. The fallback is in GenStartLevel, which logs the message and
  // still has to build a track.
  EXPECT_FALSE(g.genItemMapEnd4StartLevel(true, 6));
  GameRes::Level(6);
  g.GenStartLevel(6);
  EXPECT_TRUE(log.contains("checkplay: no end module qualifies"));
  EXPECT_FALSE(g.listCurr.empty());
}

// A replay's end class is fixed by its level range rather than by the pity counters: class 1 at
// level 25 and class 2 at level 31.
TEST_F(LevelTrackGenerator, ReplayEndClassByLevel) {
  for (uint32_t s = 1; s <= 200; ++s) {
    seed(s);
    P::IsSecondPlay(1);
    gen.GenSecondLevel(25);
    EXPECT_EQ(gen.listCurr.back().hardlevel, 1);
    gen.GenSecondLevel(31);
    EXPECT_EQ(gen.listCurr.back().hardlevel, 2);
  }
}

TEST_F(LevelTrackGenerator, BonusTracksAlternateAndStayDrawn) {
  LevelCatalog c = sampleCatalog();
  c.mapItemBonus.push_back(mod(T::Module_empty2, 70, 1, true, "B3"));  // four: random among the first two
  TrackGenerator g{c};
  std::set<std::string> randomOnes;
  for (uint32_t s = 1; s <= 40; ++s) {
    seed(s);
    // An index of -1 means no bonus track is pending, so the next call draws one. The turn between
    // random and last is kept across iterations, which is why odd and even seeds alternate.
    P::memIdxbonusMap(-1);
    g.GenBonusMap();
    ASSERT_EQ(g.listCurr.size(), 1u);
    const std::string drawn = g.listCurr[0].pathRes;
    if (s % 2 == 1) {
      EXPECT_TRUE(drawn == "B0" || drawn == "B1") << drawn;
      randomOnes.insert(drawn);
    } else {
      EXPECT_EQ(drawn, "B3");  // then the last one
    }
    // Leaving and coming back: the same bonus track.
    g.GenBonusMap();
    EXPECT_EQ(g.listCurr[0].pathRes, drawn);
  }
  EXPECT_EQ(randomOnes.size(), 2u);  // the second-to-last is never drawn
}

TEST_F(LevelTrackGenerator, TwoBonusTracksAndStaleIndexes) {
  LevelCatalog c = sampleCatalog();
  c.mapItemBonus.resize(2);
  TrackGenerator g{c};
  P::memIdxbonusMap(-1);
  g.GenBonusMap();
  EXPECT_EQ(P::memIdxbonusMap(), 0);
  // With two tracks only indexes 0 and 1 are valid, so 7 is dropped and a new track is drawn. The
  // first draw was the random turn, so this one takes the last track, index 1.
  P::memIdxbonusMap(7);  // saved when there were more bonus tracks
  g.GenBonusMap();
  EXPECT_EQ(g.listCurr.size(), 1u);
  EXPECT_EQ(P::memIdxbonusMap(), 1);

  // The generator sees the emptied list because it reads this same catalog. It then has to leave
  // the track empty and log a message rather than index into nothing.
  c.mapItemBonus.clear();
  g.GenBonusMap();
  EXPECT_TRUE(g.listCurr.empty());
  EXPECT_TRUE(log.contains("checkplay: no bonus track to play"));
}

TEST_F(LevelTrackGenerator, DiagnosticLines) {
  seed(3);
  firstPlay(17);
  // Several of these are only the beginnings of lines, since the rest, such as the saved codes,
  // depends on the draw.
  for (const char* line : {"checkplay: fun load map if has 0", "checkplay: load from cf=", "checkplay: gen start ran",
                           "checkplay: gen GenListMapCurr num=4, speed=True", "checkplay: save map=",
                           "checkplay: catle=-1"})
    EXPECT_TRUE(log.contains(line)) << line;
}
