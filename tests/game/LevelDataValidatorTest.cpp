// The recipe's needs on the designer data.
#include "LevelTestSupport.h"

#include "game/content/ContentComponents.h"
#include "game/level/LevelDataValidator.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"

#include <functional>

// These tests check level data against what the track recipe needs, first on the game's own assets
// and then on the small hand-made catalog. The content components are registered before the assets
// are validated, because the validator is handed that same registry. The last test damages a fresh
// sample catalog in one way per case and expects an error that contains the case's fragment.
TEST(LevelDataValidator, TheGamesLevelDataIsComplete) {
  registerContentComponents(pf::componentRegistry());
  const LevelDataReport r = validateLevelData(pf::defaultAssetsRoot(), pf::componentRegistry());
  for (const auto& e : r.errors) ADD_FAILURE() << e;
  // A warning fails the test just as an error does, so the shipped data has to produce neither.
  for (const auto& w : r.warnings) ADD_FAILURE() << "warning: " << w;
}

TEST(LevelDataValidator, SampleCatalogIsComplete) {
  LevelDataReport r;
  checkLevelCatalog(sampleCatalog(), "sample", r);
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
}

TEST(LevelDataValidator, EachMissingNeedIsNamed) {
  using T = Map_item_type;
  struct Case {
    const char* fragment;
    std::function<void(LevelCatalog&)> breakIt;
  } cases[] = {
      {"class 3 is empty", [](LevelCatalog& c) { for (auto* l : {&c.mapItemJump, &c.mapItemModule}) for (auto& m : *l) if (m.hardlevel == 3) m.hardlevel = 2; }},
      {"class 4 is empty", [](LevelCatalog& c) { for (auto* l : {&c.mapItemJump, &c.mapItemModule}) for (auto& m : *l) if (m.hardlevel == 4) m.hardlevel = 3; }},
      {"class 3 has no isUse4StartLevel", [](LevelCatalog& c) { for (auto* l : {&c.mapItemJump, &c.mapItemModule}) for (auto& m : *l) if (m.hardlevel == 3) m.isUse4StartLevel = false; }},
      {"class 1 has no isUse4StartLevel module that is not a speed", [](LevelCatalog& c) {
         // The speed module S0 keeps its flag, so class 1 still has an early module, but only a
         // speed one.
         for (auto* l : {&c.mapItemJump, &c.mapItemModule}) for (auto& m : *l) if (m.hardlevel <= 1) m.isUse4StartLevel = false; }},
      {"mapItemBonus has 1 tracks", [](LevelCatalog& c) { c.mapItemBonus.resize(1); }},
      {"levels below 16 draw up to 3 modules", [](LevelCatalog& c) {
         // Only J2 and M0 stay early here, and the next line adds a third. With one of the three
         // taken as the end, two are left for a draw of up to three.
         for (auto* l : {&c.mapItemJump, &c.mapItemModule}) for (auto& m : *l) if (m.pathRes != "M0" && m.pathRes != "J2") m.isUse4StartLevel = false;
         c.mapItemModule.push_back(mod(T::Module, 25, 1, true, "Early")); }},
      {"cannot reach the minimum length", [](LevelCatalog& c) { for (auto* l : {&c.mapItemJump, &c.mapItemModule}) for (auto& m : *l) m.length = 6; }},
      {"has no length", [](LevelCatalog& c) { c.mapItemSpeed[1].length = 0; }},
      {"boxLength is 0", [](LevelCatalog& c) { c.boxLength = 0; }},
      {"boxLength is -6.25", [](LevelCatalog& c) { c.boxLength = -6.25f; }},
  };
  for (const auto& tc : cases) {
    LevelCatalog c = sampleCatalog();
    tc.breakIt(c);
    // sampleCatalog() built the difficulty lists before the damage, so they are rebuilt to match
    // the changed entries.
    c.buildDifficultyLists();
    LevelDataReport r;
    checkLevelCatalog(c, "x", r);
    bool found = false;
    // One kind of damage may raise several errors, so a match in any of them counts.
    for (const auto& e : r.errors) found = found || e.find(tc.fragment) != std::string::npos;
    EXPECT_TRUE(found) << tc.fragment << (r.errors.empty() ? " (no error)" : " got: " + r.errors[0]);
  }
}
