// Track assembly in a headless scene: where pieces go, what the track measures, which pickups
// it gets, and how a rebuild replaces the previous track. Uses a small asset folder of its own.
#include "LevelTestSupport.h"

#include "game/content/ContentComponents.h"
#include "game/level/KeyGiftRule.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelController.h"
#include "game/level/RunningPath.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <filesystem>
#include <fstream>
#include <random>

using P = PlayerPrefsUtil;
using T = Map_item_type;

namespace {

// Builds one module template as JSON text. The anchor, when asked for, is a child at local (0,
// 0.5, 5), which is where pickup tests expect a pickup relative to its module. The path goes in
// unescaped, so it must not hold quotes or backslashes.
std::string moduleJson(int kind, float length, const std::string& path, bool anchor, int neutrals = 0,
                       int posStart = 4) {
  std::string children = anchor ? R"({"name": "Anchor", "position": [0, 0.5, 5]})" : "";
  // The comma depends on what is already in the list: without an anchor the first neutral gets
  // none, otherwise the JSON would be broken.
  for (int i = 0; i < neutrals; ++i)
    children += std::string(children.empty() ? "" : ",") + R"({"name": "N)" + std::to_string(i) +
                R"(", "tag": "NeutralChar", "components": [{"type": "AllyStatus"}]})";
  return R"({"name": "M", "components": [{"type": "ItemMapModel", "fields": {"type": )" + std::to_string(kind) +
         R"(, "length": )" + std::to_string(length) + R"(, "posStart": )" + std::to_string(posStart) +
         R"(, "isUse4StartLevel": true, "pathRes": ")" + path + "\"" +
         (anchor ? R"(, "itemAnchor": "Anchor")" : "") + R"(}}], "children": [)" + children + "]}";
}

// Owns a temporary asset folder: the constructor writes every template the suite loads, the
// destructor deletes the folder. The lengths are exact binary fractions such as 12.5 and 31.25, so
// tests can compare summed positions without a tolerance.
class AssetFolder {
public:
  AssetFolder() {
    std::random_device rd;
    // Two random numbers in the name keep test processes running at the same time from sharing a
    // folder, where one would delete the other's files.
    dir = std::filesystem::temp_directory_path() / ("stampede_level_" + std::to_string(rd()) + std::to_string(rd()));
    write("T/Start.json", moduleJson(0, 12.5f, "T/Start", false));
    write("T/Jump.json", moduleJson(1, 25, "T/Jump", true, 2));
    write("T/Module.json", moduleJson(2, 31.25f, "T/Module", true, 3));
    // The only module in the generated lists without an anchor, so a pickup cannot be placed on
    // it.
    write("T/Bare.json", moduleJson(2, 25, "T/Bare", false));
    write("T/Speed.json", moduleJson(3, 25, "T/Speed", true));
    // An odd posStart of 3, against the default 4, gives this track a start area that is not a
    // whole number of pieces.
    write("T/Hand.json", moduleJson(0, 100, "T/Hand", true, 1, 3));
    for (int i = 0; i < 3; ++i) write("T/Bonus" + std::to_string(i) + ".json", moduleJson(0, 50, "T/Bonus", false));
    // The arena, final bonus area, key and gift are all named X, while modules and start pieces
    // are named M. Tests therefore tell the two groups apart by name, and must subtract the
    // pickups to count arenas.
    for (const char* n : {"BattleEndGame", "T/Final", "T/Key", "T/Gift"}) write(std::string(n) + ".json", R"({"name": "X"})");
    // Surface must stay the first child, because tests fetch it with child(0), and its children A
    // and B stand for variants 0 and 1.
    write("LevelController.json", R"({"name": "Level", "components": [{"type": "LevelController", "fields": {
        "startPieceTemplate": "T/Start", "mapStart": ["T/Hand"], "mapItemJump": ["T/Jump"],
        "mapItemModule": ["T/Module", "T/Bare"], "mapItemSpeed": ["T/Speed"],
        "mapItemBonus": ["T/Bonus0", "T/Bonus1", "T/Bonus2"], "mapItemFinalBonus": "T/Final",
        "keyItemTemplate": "T/Key", "giftItemTemplate": "T/Gift"}}],
      "children": [{"name": "Surface", "components": [{"type": "RunningPath", "fields": {"runningPath": ["Surface/A", "Surface/B"]}}],
                    "children": [{"name": "A"}, {"name": "B"}]}]})");
  }
  ~AssetFolder() {
    // The error_code overload reports a failed delete without throwing, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories((dir / rel).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(dir / rel) << text;
  }
  std::filesystem::path dir;
};

}  // namespace

// The asset folder is shared by the whole suite, while each test gets its own scene. A test
// usually fills track.listCurr itself and calls InstantiateMap, or runs a scene frame to let the
// controller start and build the level.
class LevelAssembly : public LevelEnv {
protected:
  static void SetUpTestSuite() {
    assets = new AssetFolder();
    registerContentComponents(pf::componentRegistry());
  }
  static void TearDownTestSuite() {
    delete assets;
    assets = nullptr;
  }
  void SetUp() override {
    LevelEnv::SetUp();
    pf::setResourcesRoot(assets->dir);
  }
  void TearDown() override {
    // The resource root is process-wide state, so it goes back to the default here; later suites
    // would otherwise look in a folder that has been deleted.
    pf::setResourcesRoot(pf::defaultAssetsRoot());
    LevelEnv::TearDown();
  }

  // The controller, created but not yet started (its first frame builds the level).
  LevelController& controller() {
    pf::GameObject* root = pf::instantiate(scene, "LevelController");
    EXPECT_NE(root, nullptr);
    return *root->getComponent<LevelController>();
  }
  const ItemMapRecord& jump(LevelController& lc) { return lc.catalog.mapItemJump[0]; }
  const ItemMapRecord& module(LevelController& lc, int i = 0) { return lc.catalog.mapItemModule[i]; }

  // Covers the entries of the track list only; the start pieces are not in placedModules, so
  // childZ with M returns more values.
  std::vector<float> moduleZ(const LevelController& lc) {
    std::vector<float> z;
    for (auto& m : lc.placedModules) z.push_back(m.z);
    return z;
  }
  std::vector<float> childZ(pf::GameObject& root, const std::string& name) {
    std::vector<float> z;
    // Replaced pieces stay attached until the frame ends. Skipping those pending destruction keeps
    // a rebuild within one frame from counting the old track too.
    for (auto* ch : root.transform().children())
      if (!ch->gameObject().isPendingDestroy() && ch->gameObject().name == name) z.push_back(ch->position().z);
    return z;
  }

  static inline AssetFolder* assets = nullptr;
  pf::Scene scene;
};

TEST_F(LevelAssembly, RecordsComeFromTheTemplates) {
  LevelController& lc = controller();
  EXPECT_EQ(lc.catalog.mapItemModule.size(), 2u);
  EXPECT_EQ(module(lc, 1).pathRes, "T/Bare");
  EXPECT_EQ(module(lc, 1).idxinList, 1);
  EXPECT_FLOAT_EQ(module(lc).length, 31.25f);
  EXPECT_EQ(lc.catalog.mapStart[0].posStart, 3);
  EXPECT_EQ(lc.catalog.mapItemBonus.size(), 3u);
}

TEST_F(LevelAssembly, GeneratedTrackLaysStartPiecesThenModulesEndToEnd) {
  LevelController& lc = controller();
  GameRes::Level(10);
  lc.track.listCurr = {jump(lc), module(lc), lc.catalog.startPieceTemplate, lc.catalog.mapItemSpeed[0]};
  lc.InstantiateMap();
  pf::GameObject& root = lc.gameObject();
  // Start pieces centred at 6.25 and 18.75 cover 0 to 25; modules follow end to end.
  EXPECT_EQ(childZ(root, "M").size(), 6u);  // 2 start pieces, 4 entries
  // Each centre is the running end plus half the length. From 25: 25 long gives 37.5 and ends at
  // 50; 31.25 gives 65.625 and ends at 81.25; 12.5 gives 87.5 and ends at 93.75; 25 gives 106.25
  // and ends at 118.75.
  EXPECT_EQ(moduleZ(lc), (std::vector<float>{37.5f, 65.625f, 87.5f, 106.25f}));
  EXPECT_EQ(lc.placedModules[0].code, 1000);
  EXPECT_EQ(lc.placedModules[2].code, 0);
  // The measured length is the start area, the four entries and a fixed 20 on top, 138.75 here, so
  // it reaches past the arena's position at 118.75.
  EXPECT_FLOAT_EQ(lc.mapLength, 25 + 25 + 31.25f + 12.5f + 25 + 20);
  EXPECT_EQ(childZ(root, "X").size() - lc.placedPickups.size(), 1u);  // the arena
  EXPECT_FLOAT_EQ(childZ(root, "X").back(), 118.75f);                  // far end of the last module
  EXPECT_EQ(lc.totalAllyInMap, 5.0f);                                   // 2 + 3 neutral characters
  EXPECT_EQ(lc.lastKind, LevelKind::Generated);
}

TEST_F(LevelAssembly, HandMadeTrackWithAnOddStartAreaAndNoPickups) {
  LevelController& lc = controller();
  GameRes::Level(1);
  P::countKeyGift(3);  // would make a pickup certain on a generated track
  lc.track.listCurr = {lc.catalog.mapStart[0]};
  lc.InstantiateMap();
  // posStart 3 lays one piece (0 to 12.5) and the module starts at 18.75.
  EXPECT_EQ(childZ(lc.gameObject(), "M"), (std::vector<float>{6.25f, 18.75f + 50.0f}));
  // Only the one laid start piece counts here, so the length is 12.5 + 100 + 20 = 132.5, although
  // the module starts 6.25 further on.
  EXPECT_FLOAT_EQ(lc.mapLength, 12.5f + 100 + 20);
  EXPECT_TRUE(lc.placedPickups.empty());
  // The start area is posStart times half a piece, 3 * 6.25 = 18.75, and the arena sits 100 after
  // that. With the default 4 the same rule gives 25.
  EXPECT_FLOAT_EQ(childZ(lc.gameObject(), "X").back(), 6.25f * 3 + 100);
  EXPECT_EQ(lc.lastKind, LevelKind::HandMade);
  EXPECT_FALSE(lc.placedModules[0].code);
}

TEST_F(LevelAssembly, ThreeBuildsWithoutAPickupMakeTheNextCertain) {
  LevelController& lc = controller();
  GameRes::Level(12);
  P::countKeyGift(3);
  // The bare module comes first to show that a certain pickup is not lost on it but waits for the
  // next module with an anchor.
  lc.track.listCurr = {module(lc, 1), jump(lc), module(lc)};
  lc.InstantiateMap();
  ASSERT_FALSE(lc.placedPickups.empty());
  // On the first anchored module (the bare one has no anchor).
  EXPECT_FLOAT_EQ(lc.placedPickups[0].position.z, lc.placedModules[1].z + 5.0f);
  EXPECT_FLOAT_EQ(lc.placedPickups[0].position.y, 0.5f);
  EXPECT_EQ(P::countKeyGift(), 0);
}

TEST_F(LevelAssembly, CountKeyGiftGrowsOnBuildsWithoutPickups) {
  LevelController& lc = controller();
  GameRes::Level(12);
  P::PerGetKeyAndGift(-100);  // never, until the counter makes it certain
  // A single anchored module means at most one pickup per build, which makes the final count of
  // exactly 1 valid.
  lc.track.listCurr = {jump(lc)};
  for (int build = 1; build <= 3; ++build) {
    lc.InstantiateMap();
    EXPECT_TRUE(lc.placedPickups.empty());
    EXPECT_EQ(P::countKeyGift(), build);
  }
  lc.InstantiateMap();
  EXPECT_EQ(lc.placedPickups.size(), 1u);
}

TEST_F(LevelAssembly, RebuildReplacesTheTrackAndKeepsTheFirstChild) {
  LevelController& lc = controller();
  // The first frame starts the controller, so later builds in this test have an existing track to
  // replace.
  scene.frame(1.0f / 60.0f);  // builds level 1 (hand-made)
  pf::GameObject* surface = lc.gameObject().child(0);
  ASSERT_NE(surface, nullptr);
  GameRes::Level(12);
  lc.track.listCurr = {jump(lc), module(lc)};
  lc.InstantiateMap();
  scene.frame(1.0f / 60.0f);  // the old pieces are freed at the end of the frame
  pf::GameObject& root = lc.gameObject();
  EXPECT_EQ(root.child(0), surface);
  EXPECT_TRUE(surface->activeSelf());
  EXPECT_EQ(root.childCount(), 1 + 2 + 2 + 1 + lc.placedPickups.size());  // surface, start, modules, arena
  EXPECT_EQ(lc.dicMaps.count("T/Jump"), 1u);
  // The template cache is keyed by pathRes. The same pointer after another build shows that the
  // template was reused and not loaded again.
  const pf::Template* cached = lc.dicMaps["T/Jump"];
  lc.InstantiateMap();
  EXPECT_EQ(lc.dicMaps["T/Jump"], cached);
}

TEST_F(LevelAssembly, SurfaceVariantIsZeroUpToLevelNine) {
  LevelController& lc = controller();
  lc.track.listCurr = {jump(lc)};
  auto* path = lc.gameObject().child(0)->getComponent<RunningPath>();
  ASSERT_NE(path, nullptr);
  std::set<int> early, late;
  for (uint32_t s = 1; s <= 40; ++s) {
    // The same seed is set before both builds, so the level is the only input that differs between
    // the early and the late variant.
    seed(s);
    GameRes::Level(9);
    lc.InstantiateMap();
    early.insert(P::RunningPathType());
    seed(s);
    GameRes::Level(10);
    lc.InstantiateMap();
    late.insert(P::RunningPathType());
    // The re-enabled surface shows the stored variant.
    const int v = P::RunningPathType();
    // One of A and B is inactive at every check, so this lookup has to find inactive objects as
    // well.
    EXPECT_EQ(scene.findObject("A")->activeSelf(), v == 0);
    EXPECT_EQ(scene.findObject("B")->activeSelf(), v == 1);
  }
  EXPECT_EQ(early, (std::set<int>{0}));
  EXPECT_EQ(late, (std::set<int>{0, 1}));
}

TEST_F(LevelAssembly, BonusLevelEndsAtTheFinalBonusArea) {
  LevelController& lc = controller();
  GameRes::Level(4);
  // -1 asks for a bonus level that has not been chosen yet. Building it replaces the value with
  // the index of the chosen bonus, hence the check for 0 or more below.
  P::memIdxbonusMap(-1);
  lc.totalAllyInMap = 7;
  lc.TryLevel(4, false);
  EXPECT_EQ(lc.lastKind, LevelKind::Bonus);
  ASSERT_EQ(lc.track.listCurr.size(), 1u);
  EXPECT_GE(P::memIdxbonusMap(), 0);
  // A bonus build leaves the ally count of the earlier level alone.
  EXPECT_EQ(lc.totalAllyInMap, 7.0f);
  EXPECT_FLOAT_EQ(childZ(lc.gameObject(), "X").back(), 25 + 50);
  EXPECT_EQ(P::memdataenemy(), "");  // no army on a bonus level
}

TEST_F(LevelAssembly, LevelLifecycleAcrossDeathsAndOutcomes) {
  LevelController& lc = controller();
  // Level 12 is a multiple of 3, so the win further down leads into a bonus level before level 13.
  GameRes::Level(12);
  scene.frame(1.0f / 60.0f);
  const std::string track = P::MemMapgen();
  const std::string army = P::memdataenemy();
  ASSERT_GE(track.size(), 11u);
  ASSERT_GE(army.size(), 11u);
  EXPECT_EQ(LevelController::Instance, &lc);

  // Death on the road: the same modules and army are placed again.
  seed(777);
  // The random state was just reseeded, so a newly generated track would be expected to differ;
  // equal texts show that the saved ones were used.
  lc.Prepe4Play();
  EXPECT_EQ(P::MemMapgen(), track);
  EXPECT_EQ(P::memdataenemy(), army);

  // A lost battle: a new track against the same army.
  lc.OnFightingLose();
  lc.Prepe4Play();
  EXPECT_EQ(P::IsSecondPlay(), 1);
  EXPECT_EQ(P::memdataenemy(), army);
  EXPECT_TRUE(log.contains("checkplay: gen second 0"));

  // Winning level 12 (a third level) moves to 13 and plays a bonus level first.
  lc.OnWinning();
  lc.Prepe4Play();
  EXPECT_EQ(GameRes::Level(), 13);
  EXPECT_EQ(lc.lastKind, LevelKind::Bonus);
  EXPECT_EQ(P::memdataenemy(), "");
  std::string event;
  // The hook is static and captures a local by reference, so it must be cleared before this test
  // returns or a later event would write to a dead string.
  LevelController::hooks.logEvent = [&](const std::string& e) { event = e; };
  lc.FinishBonus();
  LevelController::hooks.logEvent = nullptr;
  // The level number has already moved to 13 when the bonus ends, so the event names the level
  // before it, padded to three digits.
  EXPECT_EQ(event, "level_012_bonus_win");
  // Then level 13 itself, with a fresh track and army.
  lc.Prepe4Play();
  EXPECT_EQ(lc.lastKind, LevelKind::Generated);
  EXPECT_EQ(P::IsSecondPlay(), 0);
  EXPECT_GE(P::memdataenemy().size(), 11u);
  EXPECT_NE(P::memdataenemy(), army);
}

TEST_F(LevelAssembly, TestLevelOverride) {
  LevelController& lc = controller();
  lc.statusTestLevel = 1;
  lc.levelTest = 20;
  GameRes::Level(3);
  P::MemMapgen("1000,2000,2001");
  // A saved track and a bonus in progress are both set up as leftovers; the override has to drop
  // them, or level 20 would not come out as a new generated track.
  P::memIdxbonusMap(0);
  scene.frame(1.0f / 60.0f);
  EXPECT_EQ(GameRes::Level(), 20);
  EXPECT_EQ(lc.lastKind, LevelKind::Generated);
  EXPECT_NE(P::MemMapgen(), "1000,2000,2001");
  // Status 1 forces it once, at start only.
  GameRes::Level(21);
  lc.track.listCurr.clear();
  lc.Prepe4Play();
  EXPECT_EQ(GameRes::Level(), 21);
}

class LevelKeyGift : public LevelEnv {};

// The thresholds exactly: how many of the 100 equally likely draws place a pickup.
TEST_F(LevelKeyGift, ThresholdsCountTheDrawsThatPlace) {
  // Tries every draw from 0 to 99, so the counts are exact and need no tolerance.
  auto places = [](auto rule) {
    int n = 0;
    for (int r = 0; r < 100; ++r) n += rule(r) ? 1 : 0;
    return n;
  };
  struct First {
    int counter, per, draws;
  } firsts[] = {
      {0, 30, 10}, {1, 30, 17}, {2, 30, 24},  // r <= 30 + 7c - 21 with the stored default
      {3, 30, 100}, {9, 0, 100},              // certain after three builds without one
      {2, 50, 44}, {0, 20, 0}, {0, 10, 0},    // a low setting can make it impossible
  };
  // For counter 1 and setting 30 the limit is 30 + 7 - 21 = 16, so draws 0 to 16 place a pickup,
  // 17 in all. Setting 20 with counter 0 gives -1, which no draw can meet.
  for (const First& c : firsts)
    EXPECT_EQ(places([&](int r) { return KeyGiftRule::firstPlaced(r, c.counter, c.per); }), c.draws)
        << "counter " << c.counter << ", per " << c.per;
  EXPECT_EQ(places(&KeyGiftRule::firstIsGift), 51);
  struct Second {
    int counter, per, draws;
  } seconds[] = {{0, 10, 5}, {2, 10, 9}, {0, 6, 1}, {0, 5, 0}, {0, 105, 100}};  // r <= per + 2c - 6
  // For counter 2 and setting 10 the limit is 10 + 4 - 6 = 8, which nine draws meet. Setting 6
  // with counter 0 leaves only the draw 0.
  for (const Second& c : seconds)
    EXPECT_EQ(places([&](int r) { return KeyGiftRule::giftAfterKey(r, c.counter, c.per); }), c.draws)
        << "counter " << c.counter << ", per " << c.per;
}

TEST_F(LevelKeyGift, FirstPickupChanceGrowsWithTheCounter) {
  struct Case {
    int counter;
    int percent;
  } cases[] = {{0, 10}, {1, 17}, {2, 24}, {3, 100}, {7, 100}};
  for (const auto& c : cases) {
    int got = 0, gifts = 0;
    const int runs = 4000;
    for (uint32_t s = 1; s <= runs; ++s) {
      // Set again on every run, because a placed pickup resets the stored counter and would change
      // the odds of the next run.
      P::countKeyGift(c.counter);
      // Multiplying by an odd constant modulo 2^32 keeps the seeds distinct while spreading
      // neighbouring values far apart.
      pf::Rng rng(s * 2654435761u);
      KeyGiftRule rule;
      const auto pick = rule.next(rng);
      got += pick != KeyGiftRule::Pick::None;
      gifts += pick == KeyGiftRule::Pick::Gift;
      EXPECT_EQ(P::countKeyGift(), pick == KeyGiftRule::Pick::None ? c.counter : 0);
    }
    // The seeds are fixed, so the result is repeatable; the 2 point margin covers sampling error,
    // while a certain pickup must occur in every run.
    EXPECT_NEAR(100.0 * got / runs, c.percent, c.percent == 100 ? 0.0 : 2.0) << c.counter;
    EXPECT_NEAR(1.0 * gifts / got, 0.51, 0.05) << c.counter;
  }
}

TEST_F(LevelKeyGift, AfterAKeyOnlyAGiftAndAfterAGiftNothing) {
  int gifts = 0, runs = 0;
  for (uint32_t s = 1; runs < 4000; ++s) {
    // Counter 3 makes the first pick certain, so a run that does not start with a gift started
    // with a key, and only those runs are counted.
    P::countKeyGift(3);
    pf::Rng rng(s);
    KeyGiftRule rule;
    if (rule.next(rng) == KeyGiftRule::Pick::Gift) {
      for (int i = 0; i < 5; ++i) EXPECT_EQ(rule.next(rng), KeyGiftRule::Pick::None);
      continue;
    }
    ++runs;
    const auto second = rule.next(rng);
    EXPECT_NE(second, KeyGiftRule::Pick::Key);
    gifts += second == KeyGiftRule::Pick::Gift;
  }
  // The first pick has already reset the counter to 0, so it adds nothing to the limit of 4, and
  // draws 0 to 4 give the five percent.
  EXPECT_NEAR(100.0 * gifts / runs, 5.0, 1.2);  // r <= 10 - 6: 5 %
}

// Remote configuration and a damaged store can hold any int: the chances saturate, never wrap.
TEST_F(LevelKeyGift, ExtremeStoredNumbersSaturate) {
  constexpr int MAX = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    int perKeyAndGift, perOnlyOne, counter;
    // The first two cases use counter 2, one short of the guaranteed pickup, so the outcome
    // depends on the percentage sum alone. In the third the counter itself guarantees it.
    bool firstAlways, firstNever;
  } cases[] = {
      {"BasePercentMax", MAX, 10, 2, true, false},
      {"BasePercentMin", std::numeric_limits<int>::min(), 10, 2, false, true},
      {"CounterMax", 30, MAX, MAX, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    P::PerGetKeyAndGift(c.perKeyAndGift);
    P::PerGetOnlyKeyOrGift(c.perOnlyOne);
    int got = 0;
    for (uint32_t s = 1; s <= 200; ++s) {
      P::countKeyGift(c.counter);
      pf::Rng rng(s);
      KeyGiftRule rule;
      got += rule.next(rng) != KeyGiftRule::Pick::None;
    }
    if (c.firstAlways) {
      EXPECT_EQ(got, 200);
    }
    if (c.firstNever) {
      EXPECT_EQ(got, 0);
    }
    P::countKeyGift(c.counter);
    KeyGiftRule idle;
    idle.finish();  // no pickup: the counter grows, it does not wrap below zero
    EXPECT_GT(P::countKeyGift(), 0);
  }
}

TEST_F(LevelKeyGift, FinishCountsOnlyBuildsWithoutPickups) {
  P::countKeyGift(1);
  KeyGiftRule none;
  none.finish();
  EXPECT_EQ(P::countKeyGift(), 2);
  // Counter 3 guarantees a pickup whatever the seed. The pick itself resets the counter, and
  // finish must then leave it at 0.
  P::countKeyGift(3);
  pf::Rng rng(1);
  KeyGiftRule one;
  one.next(rng);
  one.finish();
  EXPECT_EQ(P::countKeyGift(), 0);
}
