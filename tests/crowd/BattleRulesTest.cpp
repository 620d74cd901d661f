// The end battle's balance: the boss and fighter formulas, the score-plane row, the boss's
// costume cycle and the throw onto the target plane.
#include "crowd/BattleRules.h"
#include "crowd/PowerBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace battleRules;

struct BossCase {
  int level, enemyAttack, enemyHealth;
  int damage, health;
};

TEST(BattleRules, BossStrengthByLevel) {
  const BossCase cases[] = {
      {1, 0, 0, 35, 182},    // trunc(1.4 * 130)
      {5, 0, 0, 75, 350},    // the worked example
      {10, 9, 9, 125, 560},  // still the level formula: the enemy levels do not count yet
      {11, 0, 0, 37, 150},   // from the enemy levels, both grown by half
      {11, 3, 2, 82, 360},   // D = 1.5 * 55, H = 1.5 * 240
      {30, 7, 5, 142, 675},  // trunc(1.5 * 95) = 142
  };
  for (const BossCase& c : cases) {
    const BossStrength b = bossFor(c.level, c.enemyAttack, c.enemyHealth);
    EXPECT_EQ(b.damage, c.damage) << "level " << c.level;
    EXPECT_EQ(b.health, c.health) << "level " << c.level;
  }
}

TEST(BattleRules, AStoredBossIsUsableOnlyWhole) {
  EXPECT_TRUE(storedBossUsable(75, 350));
  EXPECT_FALSE(storedBossUsable(-1, -1));  // not fixed for this level yet
  EXPECT_FALSE(storedBossUsable(75, 0));   // damaged: a damage with no health
  EXPECT_FALSE(storedBossUsable(0, 350));
}

struct FighterCase {
  float members, total;
  int atk, hp;
  int damage, health;
};

TEST(BattleRules, FighterGrowsWithTheShareGathered) {
  const FighterCase cases[] = {
      {20, 40, 35, 170, 52, 255},  // the worked example: r = 0.5
      {1, 40, 35, 170, 35, 174},   // the main character alone
      {41, 40, 45, 240, 91, 486},  // everyone and the main character: r above 1
      {1, 0, 35, 170, 70, 340},    // nothing to gather: counts as all of it
  };
  for (const FighterCase& c : cases) {
    const FighterStrength f = fighterFor(gatheredShare(c.members, c.total), c.atk, c.hp);
    EXPECT_EQ(f.damage, c.damage) << c.members << "/" << c.total;
    EXPECT_EQ(f.health, c.health) << c.members << "/" << c.total;
  }
}

TEST(BattleRules, PlaneScoresAlongTheRow) {
  struct Case {
    int index, coinValue;
    float score;
  };
  const Case cases[] = {
      {0, 60, 6.0f},     // coin-income level 1
      {11, 60, 12.6f},
      {0, 69, 6.0f},     // the tenth of the income is whole
      {13, 80, 18.4f},   // coin-income level 3, the plane it throws at
      {199, 60, 125.4f},
      {5, 5, 0.0f},      // an income below ten shows zeros
  };
  for (const Case& c : cases) EXPECT_NEAR(planeScore(c.index, c.coinValue), c.score, 1e-4f) << c.index;
  EXPECT_FLOAT_EQ(planeZ(100.0f, 0), 210.0f);
  EXPECT_FLOAT_EQ(planeZ(0.0f, 13), 370.0f);
  EXPECT_FLOAT_EQ(planeColourT(0), 0.0f);
  EXPECT_FLOAT_EQ(planeColourT(10), 0.4f);
  EXPECT_FLOAT_EQ(planeColourT(25), 1.0f);
  EXPECT_FLOAT_EQ(planeColourT(199), 1.0f);  // clamped: the far planes share the last colour
}

TEST(BattleRules, TargetPlaneStaysOnTheRow) {
  EXPECT_EQ(targetPlane(1, PLANE_COUNT), 11);
  EXPECT_EQ(targetPlane(3, PLANE_COUNT), 13);
  EXPECT_EQ(targetPlane(189, PLANE_COUNT), 199);
  EXPECT_EQ(targetPlane(190, PLANE_COUNT), 199);  // beyond the row: the last plane
  EXPECT_EQ(targetPlane(5000, PLANE_COUNT), 199);
  EXPECT_EQ(targetPlane(3, 0), -1);  // no row laid
}

TEST(BattleRules, CostumeIndexWrapsToOne) {
  struct Case {
    int stored, costumes, shown;
  };
  const Case cases[] = {
      {1, 6, 1}, {5, 6, 5}, {6, 6, 1},  // six costumes, children 0 to 5
      {0, 6, 0},                        // child 0 only when stored so
      {9, 7, 1}, {-3, 7, 1},            // a damaged index starts the cycle again
  };
  for (const Case& c : cases) EXPECT_EQ(bossCostume(c.stored, c.costumes), c.shown) << c.stored;
}

// Flies a point from `from` with the launch velocity under gravity g and returns where it
// comes back down to the target's height.
glm::vec3 landing(glm::vec3 from, glm::vec3 v, float g, float targetY) {
  // y(t) = from.y + v.y t - g t^2 / 2 = targetY, the later root.
  const float a = 0.5f * g, b = -v.y, c = targetY - from.y;
  const float t = (-b + std::sqrt(b * b - 4.0f * a * c)) / (2.0f * a);
  return {from.x + v.x * t, targetY, from.z + v.z * t};
}

TEST(BattleRules, TheThrowLandsOnItsTarget) {
  struct Case {
    glm::vec3 from, to;
  };
  const Case cases[] = {
      {{0, 0, 38}, {0, 0, 370}},    // the boss of coin-income level 3, straight down the row
      {{0, 2, 38}, {0, 0, 150}},    // thrown from above the planes
      {{3, 0, 38}, {-5, 0, 250}},   // a target off to the left is not thrown to the right
      {{-4, 0, 38}, {6, 0, 250}},
  };
  for (const Case& c : cases) {
    const glm::vec3 v = throwVelocity(c.from, c.to, 9.81f);
    const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
    EXPECT_NEAR(std::atan2(v.y, horizontal), 25.0f * 3.14159265f / 180.0f, 1e-4f);
    const glm::vec3 at = landing(c.from, v, 9.81f, c.to.y);
    EXPECT_NEAR(at.x, c.to.x, 0.05f) << c.to.z;
    EXPECT_NEAR(at.z, c.to.z, 0.05f) << c.to.z;
  }
}

TEST(BattleRules, PowerBarSpeedGrowsWithTheLevelUpToItsCap) {
  EXPECT_FLOAT_EQ(PowerBar::speedFor(2.5f, 1), 82.5f);
  EXPECT_FLOAT_EQ(PowerBar::speedFor(2.5f, 40), 180.0f);
  EXPECT_FLOAT_EQ(PowerBar::speedFor(2.5f, 100), 180.0f);
}

}  // namespace
