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
  const PlayRun r = runGame(dataDir() + " --frames 240 --verbose");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("level 1: ran 240 frames headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("checkplay: type move="), std::string::npos) << "the bot's press never started the run";
  EXPECT_TRUE(std::filesystem::exists(dir / "store.db"));
}

// Without --verbose a headless run prints its summary, not the game's diagnostics.
TEST_F(PlayCommand, AHeadlessRunPrintsItsSummaryWithoutTheGamesInfoLines) {
  const PlayRun r = runGame(dataDir() + " --frames 60");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("level 1: ran 60 frames headless"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[I] "), std::string::npos) << r.out;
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
    // The clock pinned: two runs either side of midnight would meet the daily ad caps apart.
    return runGame(dataDir() + " --frames 180 --clock-start 1700000000000 --seed " + std::to_string(seed));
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

using apptest::jsonLines;

TEST_F(PlayCommand, WholeLevelsPrintOneLineEachAndTheSameSeedGivesTheSameLines) {
  const std::string args = "play --headless --levels 3 --seed 4 --json --clock-start 1700000000000 " + dataDir();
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
                            "gold_before", "gold_after", "keys", "game_seconds", "ads_shown", "rewards"})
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

// Whole levels run on the simulated ad network: the result panels' rewarded offers pay only
// when the player takes them and the ad runs to its end; interstitials come either way.
TEST_F(PlayCommand, TheAdPolicyDecidesWhichRewardedAdsPay) {
  struct Case {
    const char* policy;
    bool rewarded;
  };
  for (const Case c : {Case{"none", false}, Case{"all", true}}) {
    SCOPED_TRACE(c.policy);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const PlayRun r =
        apptest::runStampede(std::string("play --headless --levels 2 --seed 3 --json --policy ") + c.policy + " " + dataDir());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<nlohmann::json> lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    int shown = 0, rewards = 0;
    for (size_t i = 0; i < 2; ++i) {
      shown += lines[i].value("ads_shown", -1);
      rewards += lines[i].value("rewards", -1);
    }
    EXPECT_LE(rewards, shown);
    if (c.rewarded) {
      EXPECT_GT(rewards, 0) << r.out;
    } else {
      EXPECT_EQ(rewards, 0) << r.out;
    }
  }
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

namespace {

// The ad networks' settings come from --ads; a file that cannot be read leaves them healthy
// and the game plays on.
TEST_F(PlayCommand, TheAdsOptionPicksTheNetworksSettings) {
  struct Case {
    std::string file;
    int status;
    const char* says;
  } cases[] = {
      {std::string(STAMPEDE_SOURCE_DIR) + "/assets/Ads/flaky.json", 0, "ads: "},
      {(dir / "missing.json").string(), 0, "cannot be read; the networks stay healthy"},
  };
  for (const Case& c : cases) {
    const PlayRun r = runGame(dataDir() + " --frames 120 --ads " + c.file);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  EXPECT_NE(runGame(dataDir() + " --frames 10 --ad-demo popup").status, 0);
}

}  // namespace
