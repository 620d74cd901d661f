// `stampede --headless` as a player without a display gets it: the automatic player runs a
// level on the saved progress, and a damaged store never stops the game.
#include "app/RunStampede.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

TEST_F(PlayCommand, SameSeedSameRun) {
  auto hashOf = [](const std::string& out) { return out.substr(out.rfind("scene hash")); };
  const PlayRun a = runGame(dataDir() + " --frames 180 --seed 7");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const PlayRun b = runGame(dataDir() + " --frames 180 --seed 7");
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  EXPECT_EQ(hashOf(a.out), hashOf(b.out));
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

}  // namespace
