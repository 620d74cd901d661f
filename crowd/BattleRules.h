#pragma once
// The numbers of the end battle, apart from the scene: how strong the boss and the fighter
// are, where the score planes lie and what they show, which costume the boss wears and the
// throw that lands the beaten boss on its plane. Every behaviour of the battle asks here, so
// the tables in the tests pin the game's balance in one place.
#include <glm/vec3.hpp>

namespace battleRules {

// The boss of a level: damage of one blow and health.
struct BossStrength {
  int damage = 0;
  int health = 0;
};
// Levels 1 to 10 grow from the level number; later levels from the enemy difficulty levels
// that the level bookkeeping keeps catching up with the player's upgrades.
BossStrength bossFor(int level, int enemyLevelAttack, int enemyLevelHealth);

// True when a stored boss can be fought as it is: both values positive. A stored damage with
// no health (or the reverse) is a damaged record.
bool storedBossUsable(int damage, int health);

// Share of the level's neutral characters that the crowd brought to the arena. A track with
// none to gather counts as fully gathered: the player missed nothing.
float gatheredShare(float members, float totalAllyInMap);

// The fighter: damage of one punch and health, the player's attack and health grown by the
// share gathered (r = 0.5 gives one and a half times the stat).
struct FighterStrength {
  int damage = 0;
  int health = 0;
};
FighterStrength fighterFor(float share, int attackValue, int healthValue);

// The row of score planes behind the arena.
inline constexpr int PLANE_COUNT = 200;
inline constexpr float FIRST_PLANE_Z = 110.0f;  // from the arena's origin
inline constexpr float PLANE_SPACING = 20.0f;
float planeZ(float arenaZ, int index);
// The number plane j shows, from the coin-income value (its tenth, whole).
float planeScore(int index, int coinHavestValue);
// Parameter of plane j's colour between the row's first and last colour (clamped to 1).
float planeColourT(int index);
// The plane the beaten boss is thrown at: coin-income level + 10, kept on the row (a level
// beyond it aims at the last plane).
int targetPlane(int coinHavestLevel, int planeCount);

// The costume the boss wears from the stored index: the index itself, or 1 when it points
// past the last costume (child 0 is never chosen by the cycle). `costumes` counts them all.
int bossCostume(int storedIndex, int costumes);

// The launch velocity that throws a body from `from` onto `to` at 25 deg above the horizon
// under gravity of magnitude g. The horizontal heading points from `from` to `to`, to either
// side of +z. A target that cannot be reached at that angle (too high above the launch point)
// gets the throw that reaches its distance on level ground.
glm::vec3 throwVelocity(glm::vec3 from, glm::vec3 to, float g);

}  // namespace battleRules
