// `stampede balance` from outside, as a designer runs it: a few short players per profile, the
// report's pictures and table, and a player's rows equal to the play command's own lines.
#include "app/RunStampede.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> splitCsvLine(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      out.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

struct BalanceCommand : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("stampede_balance_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(BalanceCommand, TwoProfilesGiveAReportWithPlotsAndTheRowsOfThePlayCommand) {
  // A report folder whose name a shell would act on: it must only ever be a name.
  const fs::path out = dir / "report a;b '$(touch hacked)'";
  const apptest::CommandRun r = apptest::runStampede(
      "balance --players 2 --levels 2 --seed 5 --profiles none,spend+ads --jobs 2 --out " + shellQuoted(out.string()), "",
      600);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists("hacked"));
  EXPECT_FALSE(fs::exists(dir / "hacked"));
  EXPECT_NE(r.out.find("4/4 players"), std::string::npos) << "no progress on stderr: " << r.out;

  // The page shows at least four pictures, each a file beside it.
  const std::string page = readFile(out / "index.html");
  const std::regex img("<img src=\"([^\"]+)\"");
  int pictures = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), img); it != std::sregex_iterator(); ++it) {
    const fs::path file = out / (*it)[1].str();
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_NE(readFile(file).find("<svg"), std::string::npos) << file;
    ++pictures;
  }
  EXPECT_GE(pictures, 4);
  EXPECT_EQ(page.find("http://"), std::string::npos) << "the page needs no network";
  EXPECT_EQ(page.find("https://"), std::string::npos) << "the page needs no network";

  // levels.csv: both profiles' players, two rows each.
  std::ifstream csv(out / "levels.csv");
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  const std::vector<std::string> header = splitCsvLine(line);
  ASSERT_GE(header.size(), 4u);
  EXPECT_EQ(header[0], "profile");
  EXPECT_EQ(header[1], "seed");
  auto column = [&](const std::string& name) {
    const auto it = std::find(header.begin(), header.end(), name);
    return it == header.end() ? size_t{0} : static_cast<size_t>(it - header.begin());
  };
  for (const char* name : {"level", "result", "gold_after", "fighter_health", "boss_damage", "next_upgrade_price"})
    EXPECT_NE(column(name), 0u) << name;
  std::map<std::string, std::vector<std::vector<std::string>>> rows;
  while (std::getline(csv, line)) {
    std::vector<std::string> cells = splitCsvLine(line);
    ASSERT_EQ(cells.size(), header.size()) << line;
    rows[cells[0] + " " + cells[1]].push_back(std::move(cells));
  }
  for (const char* player : {"none 5", "none 6", "spend+ads 5", "spend+ads 6"})
    EXPECT_EQ(rows[player].size(), 2u) << player;
  // Every player keeps a record of its run, for the stalls the page links to.
  EXPECT_TRUE(fs::exists(out / "players" / "spend+ads-seed6" / "run.rec"));

  // Player 0 of spend+ads is `play --headless --levels 2 --seed 5 --spend --policy all` on a
  // fresh store: the same level, result and gold after, line for line.
  const apptest::CommandRun play = apptest::runStampede(
      "play --headless --levels 2 --seed 5 --spend --policy all --json --data-dir " + shellQuoted((dir / "fresh").string()),
      "", 600, false);
  ASSERT_EQ(play.status, 0) << play.out;
  std::vector<nlohmann::json> lines = apptest::jsonLines(play.out);
  ASSERT_EQ(lines.size(), 3u) << play.out;  // two levels and the summary
  const auto& mine = rows["spend+ads 5"];
  ASSERT_EQ(mine.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(mine[i][column("level")], std::to_string(lines[i]["level"].get<int>()));
    EXPECT_EQ(mine[i][column("result")], lines[i]["result"].get<std::string>());
    EXPECT_EQ(mine[i][column("gold_after")], std::to_string(lines[i]["gold_after"].get<int>()));
    EXPECT_EQ(mine[i][column("game_seconds")], lines[i]["game_seconds"].dump());
  }
}

TEST_F(BalanceCommand, AnUnknownProfileIsRefusedBeforeAnyPlayerRuns) {
  const apptest::CommandRun r = apptest::runStampede(
      "balance --players 1 --levels 1 --profiles none,greedy --out " + shellQuoted((dir / "r").string()));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("no profile 'greedy'"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "r" / "index.html"));
}

}  // namespace
