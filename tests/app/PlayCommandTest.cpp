// `stampede --headless` as a player without a display gets it: the automatic player runs a
// level on the saved progress, and a damaged store never stops the game.
#include "app/RunStampede.h"
#include "platform/store/SqliteStore.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PlayRun = apptest::CommandRun;

PlayRun runGame(const std::string& args) { return apptest::runStampede("--headless " + args); }

struct PlayCommand : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("stampede_play_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dataDir() const { return "--data-dir " + dir.string(); }
};

TEST_F(PlayCommand, TheBotRunsTheFirstLevelAndTheProgressIsStored) {
  const PlayRun r = runGame(dataDir() + " --frames 240");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("level 1: ran 240 frames headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("checkplay: type move="), std::string::npos) << "the bot's press never started the run";
  EXPECT_TRUE(std::filesystem::exists(dir / "store.db"));
}

// On a generated level (the store says level 10), where the seed decides the surface, the
// pickups and more: the same seed gives the same end state, another seed another one.
TEST_F(PlayCommand, SameSeedSameRunAnotherSeedAnotherOne) {
  auto fresh = [&] {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    pf::SqliteStore s;
    ASSERT_TRUE(s.open(dir / "store.db"));
    s.setInt(std::string(StoreKeys::game_res_level), 10);
  };
  auto hashOf = [](const std::string& out) {
    const size_t at = out.rfind("scene hash");
    return at == std::string::npos ? std::string("(no hash)") : out.substr(at);
  };
  auto play = [&](int seed) {
    fresh();
    return runGame(dataDir() + " --frames 180 --seed " + std::to_string(seed));
  };
  const PlayRun a = play(7);
  const PlayRun b = play(7);
  const PlayRun c = play(8);
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  ASSERT_EQ(c.status, 0) << c.out;
  // A laid track the crowd ran on, not an empty scene.
  float ran = 0, length = 0;
  const size_t at = a.out.find("ran ", a.out.find("crowd:"));
  ASSERT_NE(at, std::string::npos) << a.out;
  ASSERT_EQ(std::sscanf(a.out.c_str() + at, "ran %f of %f units", &ran, &length), 2) << a.out;
  EXPECT_NE(a.out.find("level 10: ran 180 frames"), std::string::npos) << a.out;
  EXPECT_GT(length, 100.0f);
  EXPECT_GT(ran, 10.0f);
  EXPECT_EQ(hashOf(a.out), hashOf(b.out));
  EXPECT_NE(hashOf(a.out), hashOf(c.out));
}

TEST_F(PlayCommand, ADamagedStoreIsMovedAsideAndTheGameStillRuns) {
  std::ofstream(dir / "store.db") << "this is not a store, just a text file somebody left here\n";
  const PlayRun r = runGame(dataDir() + " --frames 60");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("not a usable store"), std::string::npos) << r.out;
  int aside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    aside += e.path().filename().string().rfind("store.db.corrupt-", 0) == 0;
  EXPECT_EQ(aside, 1);
}

// The lines a whole-level run printed as JSON, in order (the log shares the stream).
std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

TEST_F(PlayCommand, WholeLevelsPrintOneLineEachAndTheSameSeedGivesTheSameLines) {
  const std::string args = "play --headless --levels 3 --seed 4 --json " + dataDir();
  const PlayRun a = apptest::runStampede(args);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const PlayRun b = apptest::runStampede(args);
  ASSERT_EQ(a.status, 0) << a.out;
  const std::vector<nlohmann::json> lines = jsonLines(a.out);
  ASSERT_EQ(lines.size(), 4u) << a.out;
  for (size_t i = 0; i < 3; ++i) {
    const nlohmann::json& l = lines[i];
    ASSERT_FALSE(l.is_discarded()) << a.out;
    for (const char* key : {"level", "kind", "result", "gathered", "neutrals", "fighter", "boss", "plane",
                            "gold_before", "gold_after", "keys", "game_seconds"})
      EXPECT_TRUE(l.contains(key)) << key << " missing from " << l.dump();
    EXPECT_NE(l["result"], "cut_off") << l.dump();
    // The first levels are fought, win or lose: the fight's values are there.
    if (l["result"] != "lose_road") {
      EXPECT_TRUE(l["fighter"].is_object()) << l.dump();
    }
  }
  EXPECT_EQ(lines[0]["level"], 1);
  EXPECT_EQ(lines[3]["summary"], true);
  EXPECT_EQ(lines[3]["levels"], 3);
  EXPECT_EQ(jsonLines(b.out), lines) << "the same store and seed must play the same levels";
}

TEST_F(PlayCommand, WithoutADisplayTheGameSaysSoOnceAndPlaysWholeLevels) {
  const PlayRun r =
      apptest::runStampede(dataDir(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  ASSERT_EQ(r.status, 0) << r.out;
  size_t said = 0;
  for (size_t at = r.out.find("no display"); at != std::string::npos; at = r.out.find("no display", at + 1)) ++said;
  EXPECT_EQ(said, 1u) << r.out;
  EXPECT_NE(r.out.find("playing 10 levels headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level 1 (normal): "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("10 levels played"), std::string::npos) << r.out;
}

}  // namespace
