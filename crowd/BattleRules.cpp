/*
 * Computes the end battle's numbers from plain arguments, with no state and no access to the
 * scene, so the same inputs give the same results. Fractions are cut off, not rounded, wherever a
 * result becomes an int.
 */
#include "crowd/BattleRules.h"

#include <algorithm>
#include <cmath>

namespace battleRules {

BossStrength bossFor(int level, int enemyLevelAttack, int enemyLevelHealth) {
  BossStrength b;
  // Level 10 gives damage 125 and health 400 + 160 = 560. From level 11 the level number no longer
  // counts: enemy levels of 3 and 3 give damage 82 (from 82.5) and health 465.
  if (level <= 10) {
    b.damage = 10 * level + 25;
    const int h = 30 * level + 100;
    b.health = static_cast<int>(0.4f * static_cast<float>(h) + static_cast<float>(h));
  } else {
    const int d = 10 * enemyLevelAttack + 25;
    const int h = 70 * enemyLevelHealth + 100;
    b.damage = static_cast<int>(0.5f * static_cast<float>(d) + static_cast<float>(d));
    b.health = static_cast<int>(0.5f * static_cast<float>(h) + static_cast<float>(h));
  }
  return b;
}

bool storedBossUsable(int damage, int health) { return damage > 0 && health > 0; }

float gatheredShare(float members, float totalAllyInMap) {
  // Written as a negated comparison so that a NaN total also counts as fully gathered.
  if (!(totalAllyInMap > 0.0f)) return 1.0f;
  return members / totalAllyInMap;
}

FighterStrength fighterFor(float share, int attackValue, int healthValue) {
  const float atk = static_cast<float>(attackValue);
  const float hp = static_cast<float>(healthValue);
  return {static_cast<int>(share * atk + atk), static_cast<int>(share * hp + hp)};
}

float planeZ(float arenaZ, int index) { return arenaZ + FIRST_PLANE_Z + PLANE_SPACING * static_cast<float>(index); }

float planeScore(int index, int coinHavestValue) {
  // The division is on integers: a value of 57 counts as 5, so plane 5 shows 1.5 * 5 = 7.5.
  return (1.0f + 0.1f * static_cast<float>(index)) * static_cast<float>(coinHavestValue / 10);
}

float planeColourT(int index) { return std::min(1.0f, 0.04f * static_cast<float>(index)); }

int targetPlane(int coinHavestLevel, int planeCount) {
  if (planeCount <= 0) return -1;
  return std::clamp(coinHavestLevel + 10, 0, planeCount - 1);
}

int bossCostume(int storedIndex, int costumes) {
  if (storedIndex > costumes - 1 || storedIndex < 0) return 1;
  return storedIndex;
}

glm::vec3 throwVelocity(glm::vec3 from, glm::vec3 to, float g) {
  constexpr float kInvCos25 = 1.1033779f;
  constexpr float kTan25 = 0.46630767f;
  constexpr float kSin25 = 0.42261827f;
  constexpr float kCos25 = 0.90630776f;
  const glm::vec3 flat{to.x - from.x, 0.0f, to.z - from.z};
  const float d = std::sqrt(flat.x * flat.x + flat.z * flat.z);
  const float dh = from.y - to.y;
  // From the trajectory equation: the drop below the 25 degree line, d * tan + dh, equals g * d *
  // d / (2 * v * v * cos * cos), solved for v. The floor of 1e-4 keeps the division defined when
  // both points coincide, where v becomes 0.
  float denom = kTan25 * d + dh;
  if (denom <= 1e-4f) denom = std::max(kTan25 * d, 1e-4f);
  const float v = kInvCos25 * std::sqrt(0.5f * g * d * d / denom);
  const float heading = d > 0.0f ? std::atan2(flat.x, flat.z) : 0.0f;
  const float horizontal = kCos25 * v;
  return {std::sin(heading) * horizontal, kSin25 * v, std::cos(heading) * horizontal};
}

}  // namespace battleRules
