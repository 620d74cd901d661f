// `--record FILE` and `stampede replay FILE` from outside: a window run of the automatic player
// replays headless to the same state hash, the replay follows the record's events (not a bot of
// its own), and a record made on other content or another version is refused.
#include "app/RunStampede.h"
#include "app/ScopedEnv.h"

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

std::vector<std::string> readLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

void writeLines(const fs::path& p, const std::vector<std::string>& lines) {
  std::ofstream out(p, std::ios::trunc);
  for (const std::string& l : lines) out << l << "\n";
}

std::string endHash(const fs::path& record) {
  const std::vector<std::string> lines = readLines(record);
  if (lines.empty()) return "(empty)";
  const nlohmann::json end = nlohmann::json::parse(lines.back(), nullptr, false);
  return end.contains("end") ? end["end"]["state_hash"].get<std::string>() : "(no end)";
}

struct ReplayCommand : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("stampede_replay_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(ReplayCommand, AWindowRunOfTheAutomaticPlayerReplaysHeadlessToTheSameStateHash) {
  const fs::path record = dir / "window.rec";
  {
    const apptest::ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
    const apptest::ScopedEnv silent("SDL_AUDIODRIVER", "dummy");
    const apptest::CommandRun r = apptest::runStampede("play --bot --frames 420 --seed 4 --data-dir " +
                                                       (dir / "data").string() + " --record " + record.string(), "", 300);
    if (r.status != 0 && r.out.find("running headless") != std::string::npos)
      GTEST_SKIP() << "no offscreen OpenGL ES 3 context here";
    ASSERT_EQ(r.status, 0) << r.out;
  }
  std::vector<std::string> lines = readLines(record);
  ASSERT_GE(lines.size(), 3u);
  const nlohmann::json head = nlohmann::json::parse(lines.front());
  EXPECT_EQ(head["mode"], "window");
  EXPECT_EQ(head["options"]["seed"], 4);
  EXPECT_GT(head["events"].get<int>(), 10) << "the bot's finger is in the record";

  const apptest::CommandRun replay = apptest::runStampede("replay " + record.string(), "", 300);
  EXPECT_EQ(replay.status, 0) << replay.out;
  EXPECT_NE(replay.out.find("the same end as the record: 420 frames, state hash " + endHash(record)), std::string::npos)
      << replay.out;

  // The replay's pointer is the record's: without the presses the crowd never runs.
  std::vector<std::string> bent{lines.front()};
  int dropped = 0;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i].find("\"p\"") != std::string::npos) {
      ++dropped;
      continue;
    }
    bent.push_back(lines[i]);
  }
  ASSERT_GT(dropped, 0);
  nlohmann::ordered_json bentHead = nlohmann::ordered_json::parse(lines.front());
  bentHead["events"] = bent.size() - 1;
  bent.front() = bentHead.dump();
  bent.push_back(lines.back());
  writeLines(dir / "bent.rec", bent);
  const apptest::CommandRun other = apptest::runStampede("replay " + (dir / "bent.rec").string(), "", 300);
  EXPECT_EQ(other.status, 5) << other.out;
  EXPECT_NE(other.out.find("ended elsewhere than the record"), std::string::npos) << other.out;
}

// Watching a headless record in a window leaves the replay the recorded run: the window only
// draws its scene after each frame, it neither seeds, steps nor touches it.
TEST_F(ReplayCommand, AHeadlessRecordWatchedInAWindowStillEndsWhereTheRunDid) {
  const fs::path record = dir / "frames.rec";
  const apptest::CommandRun run = apptest::runStampede("play --headless --frames 150 --seed 8 --data-dir " +
                                                           (dir / "data").string() + " --record " + record.string(),
                                                       "", 300, false);
  ASSERT_EQ(run.status, 0) << run.out;
  const apptest::ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  const apptest::CommandRun watched = apptest::runStampede("replay " + record.string() + " --window", "", 300);
  if (watched.status != 0 && watched.out.find("cannot show the replay") != std::string::npos)
    GTEST_SKIP() << "no offscreen OpenGL ES 3 context here";
  EXPECT_EQ(watched.status, 0) << watched.out;
  EXPECT_NE(watched.out.find("the same end as the record: 150 frames, state hash " + endHash(record)), std::string::npos)
      << watched.out;
}

// A headless whole-level run replays to the same lines; a copy of the content replays it too,
// until one of its files changes, and a record of another version is refused as well.
TEST_F(ReplayCommand, ARecordReplaysOnlyOnTheContentAndVersionItWasMadeOn) {
  const fs::path assets = dir / "assets";
  fs::copy(fs::path(STAMPEDE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  const fs::path record = dir / "levels.rec";
  const apptest::CommandRun run = apptest::runStampede("play --headless --levels 1 --seed 6 --json --assets " +
                                                           assets.string() + " --data-dir " + (dir / "data").string() +
                                                           " --record " + record.string(),
                                                       "", 300, false);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string replayArgs = "replay " + record.string() + " --assets " + assets.string();
  const apptest::CommandRun same = apptest::runStampede(replayArgs, "", 300, false);
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, run.out) << "the replay prints the run's lines";

  {
    std::ofstream touch(assets / "Language" / "Languages.json", std::ios::app);
    touch << " ";
  }
  const apptest::CommandRun changed = apptest::runStampede(replayArgs, "", 300);
  EXPECT_EQ(changed.status, 6) << changed.out;
  EXPECT_NE(changed.out.find("other content"), std::string::npos) << changed.out;
  EXPECT_EQ(changed.out.find("\"level\""), std::string::npos) << "nothing was played";

  std::vector<std::string> lines = readLines(record);
  nlohmann::ordered_json head = nlohmann::ordered_json::parse(lines.front());
  head["version"] = "0.0-old";
  lines.front() = head.dump();
  writeLines(dir / "old.rec", lines);
  const apptest::CommandRun old = apptest::runStampede("replay " + (dir / "old.rec").string(), "", 300);
  EXPECT_EQ(old.status, 6) << old.out;
  EXPECT_NE(old.out.find("game version 0.0-old"), std::string::npos) << old.out;

  lines.pop_back();  // a run killed before its end
  writeLines(dir / "cut.rec", lines);
  const apptest::CommandRun cut = apptest::runStampede("replay " + (dir / "cut.rec").string(), "", 300);
  EXPECT_EQ(cut.status, 1) << cut.out;
  EXPECT_NE(cut.out.find("has no end"), std::string::npos) << cut.out;
}

}  // namespace
