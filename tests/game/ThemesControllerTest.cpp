// Palette choice per attempt: the enemies wear the entry after the crowd's, wrapping around.
#include "game/ThemesController.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/runner/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks that a palette reset gives the crowd entry a and the enemies entry (a + 1) % n. Palette
// owns the entries and the two shared materials; wire hands the controller raw pointers to them,
// so a Palette must outlive their use and entries must not grow after wiring. ResetColorPalette
// copies colours into the shared materials, where the tests read them.
struct Palette {
  pf::Material jelly, enemy;
  std::vector<pf::Material> entries;
  explicit Palette(int n) {
    // Red rises by 0.1 per entry, so p2 has 0.2 and a wrong index shows up in the colour checks.
    for (int i = 0; i < n; ++i) entries.push_back({.name = "p" + std::to_string(i), .color = {0.1f * i, 0, 0, 1}});
  }
  void wire(ThemesController& t) {
    t.currentJellyMaterial = &jelly;
    t.currentEnemyMaterial = &enemy;
    for (auto& m : entries) {
      t.jellyColorMaterial.push_back(&m);
      t.enemyColorMaterial.push_back(&m);
    }
  }
};

TEST(ThemesController, EnemiesTakeTheNextEntryWrapping) {
  pf::HeadlessRunner runner;
  Palette p(4);
  auto& t = runner.scene().createObject("Themes").addComponent<ThemesController>();
  p.wire(t);
  std::set<int> seen;
  // The pick is random, hence the repeats: with four equally likely entries, 64 draws miss one
  // with a chance of about 4 * 0.75^64, or 4 in 100 million.
  for (int i = 0; i < 64; ++i) {
    t.ResetColorPalette();
    const int a = t.currentAllyColorFXIndex;
    ASSERT_GE(a, 0);
    ASSERT_LT(a, 4);
    seen.insert(a);
    EXPECT_EQ(t.currentBossColorFXIndex, (a + 1) % 4);
    EXPECT_EQ(p.jelly.color, p.entries[a].color);
    EXPECT_EQ(p.enemy.color, p.entries[(a + 1) % 4].color);
    EXPECT_EQ(p.jelly.name, "");  // properties are copied, the shared material keeps its name
  }
  EXPECT_EQ(seen.size(), 4u);  // entry 3 (paired with enemy 0) came up too
}

TEST(ThemesController, EmptyPaletteKeepsTheColours) {
  pf::HeadlessRunner runner;
  pf::Material jelly{.name = "jelly", .color = {0.5f, 0.5f, 0.5f, 1}};
  auto& t = runner.scene().createObject("Themes").addComponent<ThemesController>();
  t.currentJellyMaterial = &jelly;
  t.ResetColorPalette();
  EXPECT_EQ(jelly.color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(t.currentAllyColorFXIndex, 0);
}

}  // namespace
