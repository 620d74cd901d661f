// The tuning table: the values other code relies on by name.
#include "game/GameStates.h"
#include "game/Utilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins tuning constants and enum numbers, so that an edit to the tables fails here first. Tags are
// wrapped in std::string to compare their characters, not pointers.
TEST(Utilities, TagsAreExactTexts) {
  EXPECT_EQ(std::string(Utilities::OBSTACLE_STANDARD_COLLIDER_TAG), "Obstacle Standard Collider");
  EXPECT_EQ(std::string(Utilities::NEUTRAL_STANDARD_COLLIDER_TAG), "NeutralStandardCollider");
  EXPECT_EQ(std::string(Utilities::ALLY_CHARACTER_LAYER), "Ally Character");
}

TEST(Utilities, TurnFamilyAndSidewaysLimit) {
  EXPECT_EQ(Utilities::TURNING_PATH_FAR_PIVOT_OFFSET, Utilities::TURNING_PATH_PIVOTS_OFFSET + 17.0f);
  EXPECT_EQ(Utilities::TURNING_PATH_STANDARD_RADIUS, Utilities::TURNING_PATH_PIVOTS_OFFSET / 2.0f);
  // Checked while compiling, so crowdSidewaysLimit must stay usable in a constant expression.
  static_assert(Utilities::crowdSidewaysLimit() == 7.0f);
  EXPECT_EQ(Utilities::OBS8_SLAMMING_TIME, 1.5f);
}

// The numbers themselves are fixed, so inserting or reordering enumerators can break this. NONE is
// 3, so a zeroed ENDGAME_STATES value does not mean NONE.
TEST(GameStates, FixedNumbers) {
  EXPECT_EQ(static_cast<int>(GAME_STATES::ENDGAME), 2);
  EXPECT_EQ(static_cast<int>(INGAME_STATES::TURNING), 1);
  EXPECT_EQ(static_cast<int>(ENDGAME_STATES::DEPLOYMENT_STARTED), 1);
  EXPECT_EQ(static_cast<int>(ENDGAME_STATES::NONE), 3);
}

}  // namespace
