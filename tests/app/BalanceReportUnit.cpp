// The balance report's reading of the players' lines: the table's columns, where a player and a
// profile stall, and the per-level figures. The report is app code: compiled in here.
#include "app/BalanceCommandReport.cpp"
#include "app/BalanceCommandSpawn.cpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using app::balance::PlayerRun;
using Json = nlohmann::ordered_json;

// "3W" a won try of level 3, "3L" a lost battle, "3R" a death on the road, "4B" a bonus level.
std::vector<Json> tries(const std::string& text) {
  std::vector<Json> out;
  std::istringstream in(text);
  for (std::string t; in >> t;) {
    const char c = t.back();
    Json l;
    l["level"] = std::stoi(t.substr(0, t.size() - 1));
    l["kind"] = c == 'B' ? "bonus" : "normal";
    l["result"] = c == 'W' || c == 'B' ? "win" : c == 'L' ? "lose_battle" : "lose_road";
    if (c == 'B') {
      l["fighter"] = nullptr;
    } else {
      l["fighter"] = {{"damage", 50}, {"health", 300}};
    }
    l["gold_before"] = 100;
    l["gold_after"] = c == 'B' ? 900 : 300;
    l["game_seconds"] = c == 'B' ? 13.0 : 30.0;
    out.push_back(std::move(l));
  }
  return out;
}

PlayerRun player(const std::string& profile, uint32_t seed, const std::string& text) {
  PlayerRun r;
  r.profile = profile;
  r.seed = seed;
  r.lines = tries(text);
  r.folder = "players/" + profile + "-seed" + std::to_string(seed);
  r.record = r.folder + "/run.rec";
  return r;
}

TEST(BalanceReport, APlayerStallsAtTheFirstLevelLostFiveTimesBeforeAWin) {
  struct Case {
    const char* tries;
    std::optional<int> stall;
  } cases[] = {
      {"1W 2W 3W", std::nullopt},
      {"1W 2L 2L 2L 2L 2W 3W", std::nullopt},           // four losses, then the win
      {"1W 2L 2R 2L 2R 2L", 2},                         // a death on the road is a loss too
      {"1W 2L 2L 2L 2L 2L 2W", 2},                      // the win came too late
      {"1W 2W 3W 4B 4B 4B 4B 4B 4L 4L 4L 4L", std::nullopt},  // bonus levels are not tries
      {"1W 2L 2L 2L 2L 2W 3L 3L 3L 3L 3L", 3},
      {"1W 2L 2L", std::nullopt},                       // the run ended first
  };
  for (const Case& c : cases) EXPECT_EQ(app::balance::stallOf(tries(c.tries)), c.stall) << c.tries;
}

// At least half of a profile's players must have stalled by the level; the link is to a player
// who stalled at that very level.
TEST(BalanceReport, AProfileStallsWhereHalfItsPlayersHaveStalled) {
  const std::string lose5 = " 6L 6L 6L 6L 6L";
  struct Case {
    std::vector<std::string> players;
    std::optional<int> stall;
    uint32_t seed;
    int stalled;
  } cases[] = {
      {{"1W" + lose5, "1W" + lose5, "1W 6W", "1W 6W"}, 6, 10, 2},
      {{"1W 6W", "1W" + lose5, "1W 6W", "1W 6W"}, std::nullopt, 0, 0},
      {{"1W 5L 5L 5L 5L 5L", "1W 6W", "1W 6W 7L 7L 7L 7L 7L", "1W 6W"}, 7, 12, 2},
      {{"1W" + lose5, "1W" + lose5, "1W" + lose5}, 6, 10, 3},
  };
  for (const Case& c : cases) {
    std::vector<PlayerRun> runs;
    for (size_t k = 0; k < c.players.size(); ++k) runs.push_back(player("none", 10 + static_cast<uint32_t>(k), c.players[k]));
    runs.push_back(player("spend", 10, "1W 6W"));  // another profile's players never count
    const auto figures = app::balance::summarise(runs, {"none", "spend"});
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].stall, c.stall) << c.players[0];
    EXPECT_FALSE(figures[1].stall);
    if (!c.stall) continue;
    EXPECT_EQ(figures[0].stalledSeed, c.seed);
    EXPECT_EQ(figures[0].stalledPlayers, c.stalled);
    EXPECT_EQ(figures[0].stalledRecord, "players/none-seed" + std::to_string(c.seed) + "/run.rec");
  }
}

TEST(BalanceReport, PerLevelFiguresCountTriesPlayersRetriesAndBonusLevelsApart) {
  const std::vector<PlayerRun> runs{player("ads", 1, "1W 2L 2L 2W 3B"), player("ads", 2, "1W 2W 3B 3L")};
  const auto figures = app::balance::summarise(runs, {"ads"});
  const auto& levels = figures.at(0).levels;
  const app::balance::LevelFigures& two = levels.at(2);
  EXPECT_EQ(two.players, 2);
  EXPECT_EQ(two.attempts, 4);
  EXPECT_EQ(two.wins, 2);
  EXPECT_DOUBLE_EQ(two.winRate(), 0.5);
  EXPECT_DOUBLE_EQ(two.retries, 1.0) << "two losses and none before a win, over two players";
  const app::balance::LevelFigures& three = levels.at(3);
  EXPECT_EQ(three.bonusPlayed, 2);
  EXPECT_EQ(three.attempts, 1) << "the bonus levels are not tries of level 3";
  EXPECT_EQ(three.passed, 0);
  EXPECT_DOUBLE_EQ(three.bonusGold, 800.0);
  EXPECT_DOUBLE_EQ(three.bonusSeconds, 13.0);
  EXPECT_EQ(figures[0].levelsPlayed, 9);
  EXPECT_EQ(figures[0].bonusLevels, 2);
}

// The table's columns follow the lines' fields; a field that is null on the first line and an
// object later (a bonus level's fighter) is flattened in its own place.
TEST(BalanceReport, TheTableFlattensNestedFieldsInPlaceAndQuotesWhatNeedsIt) {
  PlayerRun r;
  r.profile = "spend+ads";
  r.seed = 7;
  r.lines.push_back(Json::parse(R"({"level":4,"kind":"bonus","fighter":null,"gold_after":900})"));
  r.lines.push_back(Json::parse(R"({"level":4,"kind":"normal","fighter":{"damage":63,"health":310},"gold_after":1100})"));
  r.lines.push_back(
      Json::parse(R"({"level":5,"kind":"normal","fighter":null,"gold_after":1100,"error":"cut off: a \"long\", slow one"})"));
  const std::string csv = app::balance::levelsCsv({r});
  const std::string want =
      "profile,seed,level,kind,fighter_damage,fighter_health,gold_after,error\n"
      "spend+ads,7,4,bonus,,,900,\n"
      "spend+ads,7,4,normal,63,310,1100,\n"
      "spend+ads,7,5,normal,,,1100,\"cut off: a \"\"long\"\", slow one\"\n";
  EXPECT_EQ(csv, want);
}

}  // namespace
