// The command line as a new user meets it: each option says what it does and does what it says.
#include "app/RunStampede.h"
#include "app/ScopedEnv.h"
#include "platform/store/SqliteStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct CommandLine : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("stampede_cli_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using apptest::ScopedEnv;

TEST_F(CommandLine, OptionsSayWhatTheyDoAndRefuseWhatTheyCannotDo) {
  std::ofstream(dir / "plain-file") << "x";
  const std::string unwritable = "--data-dir " + (dir / "plain-file" / "data").string();
  struct Case {
    std::string args;
    bool ok;
    std::string says;
    size_t maxChars;  // a refusal is a line or two, not a wall of digits (0: any length)
  };
  const Case cases[] = {
      {"--help", true, "1200 headless, 30 for a screenshot", 0},
      {"--frames -5", false, "--frames: '-5' is not a frame count (0 or more)", 200},
      {"--frames 1e400", false, "is not a frame count", 200},
      {"--screenshot shot.bmp --frames 1", false, "'shot.bmp' is not a .png or .jpg file name", 200},
      {"--screenshot shot", false, "is not a .png or .jpg file name", 200},
      {"--levels 0", false, "--levels: '0' is not a level count (1 or more)", 200},
      {"--until-level -3", false, "is not a level count (1 or more)", 200},
      {"--json --headless --frames 5", false, "--json describes whole levels; it needs --levels N", 200},
      // The game's own options may follow a subcommand's name.
      {"level 3 --data-dir " + (dir / "d").string(), true, "", 0},
      // A folder under a plain file cannot be made, not even by root.
      {"--headless --frames 5 " + unwritable, false, "stampede: progress was not saved: data folder ", 0},
  };
  for (const Case& c : cases) {
    const apptest::CommandRun r = apptest::runStampede(c.args);
    EXPECT_EQ(r.status == 0, c.ok) << c.args << "\n" << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out.substr(0, 2000);
    if (c.maxChars) {
      EXPECT_LE(r.out.size(), c.maxChars) << c.args << "\n" << r.out.substr(0, 2000);
    }
  }
}

// Without a display the game goes headless at once, without starting a window stack that
// would draw nowhere.
TEST_F(CommandLine, WithoutADisplayTheGameRunsHeadless) {
  const ScopedEnv noX("DISPLAY", ""), noWayland("WAYLAND_DISPLAY", ""), noDriver("SDL_VIDEODRIVER", "");
  const apptest::CommandRun r = apptest::runStampede("--frames 3 --data-dir " + dir.string());
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("stampede: no display"), std::string::npos) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("ran 3 frames headless"), std::string::npos) << r.out.substr(0, 4000);
  EXPECT_EQ(r.out.find("render: OpenGL"), std::string::npos) << "a GL context was made";
}

TEST_F(CommandLine, TheSummaryNamesTheLevelPlayedAndTrackPiecesLogOneLineEach) {
  {
    pf::SqliteStore store;
    ASSERT_TRUE(store.open(dir / "store.db"));
    store.setInt("game_res_level", -3);  // not a level number: the game builds level 1
  }
  const apptest::CommandRun r = apptest::runStampede("--headless --frames 3 --verbose --data-dir " + dir.string());
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("\nlevel 1: ran 3 frames headless"), std::string::npos) << r.out.substr(0, 4000);
  int pieces = 0;
  for (const std::string& line : linesOf(r.out)) {
    EXPECT_NE(line.rfind("Pos:", 0), 0u) << "a piece's position on a line of its own";
    if (line.find("MAP GEN TESTING") == std::string::npos) continue;
    ++pieces;
    EXPECT_EQ(line.rfind("[I] checkplay: MAP GEN TESTING: Ran InstantiateItemMap ", 0), 0u) << line;
    EXPECT_NE(line.find(" Pos: ("), std::string::npos) << line;
  }
  EXPECT_GE(pieces, 3);
}

TEST_F(CommandLine, AScreenshotNamedJpgIsAJpeg) {
  const ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  const fs::path shot = dir / "shot.jpg";
  const apptest::CommandRun r = apptest::runStampede("--screenshot " + shot.string() + " --frames 2 --data-dir " +
                                                     dir.string());
  if (r.status != 0 && r.out.find("cannot take a screenshot") != std::string::npos)
    GTEST_SKIP() << "no offscreen OpenGL ES 3 context here";
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream in(shot, std::ios::binary);
  unsigned char magic[3] = {};
  in.read(reinterpret_cast<char*>(magic), 3);
  EXPECT_EQ(magic[0], 0xFF);
  EXPECT_EQ(magic[1], 0xD8);
  EXPECT_EQ(magic[2], 0xFF);
}

// A store that stops taking writes mid-run (here: no file of the process can grow after its
// second commit, as on a full disk) leaves the game playing on in memory, and the run ends
// non-zero with one line on stderr, so a script can tell that the progress was not saved.
TEST_F(CommandLine, ASaveThatFailsDuringTheRunEndsItNonZero) {
  const ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  const std::string unsaved = "stampede: progress was not saved: ";
  struct Case {
    std::string args;
    std::string played;  // the run went on after the saves failed
  };
  const Case cases[] = {
      {"--levels 1 --json", "\"summary\":true,\"levels\":1"},
      {"--headless --frames 5", "ran 5 frames headless"},
      {"--frames 5 --bot", ""},  // a window (or headless where there is no display)
  };
  for (const Case& c : cases) {
    for (const bool full : {false, true}) {
      const fs::path data = dir / (full ? "full" : "room");
      fs::remove_all(data);
      const std::string args = c.args + " --data-dir " + data.string();
      const apptest::CommandRun r =
          apptest::runStampede(args, full ? "env STAMPEDE_DISK_FULL_AFTER_COMMIT=2" : "");
      const std::string said = full ? "disk full: " + args : args;
      EXPECT_EQ(r.status, full ? 1 : 0) << said << "\n" << r.out.substr(0, 3000);
      EXPECT_NE(r.out.find(c.played), std::string::npos) << said << "\n" << r.out.substr(0, 3000);
      const size_t at = r.out.find(unsaved);
      EXPECT_EQ(at != std::string::npos, full) << said << "\n" << r.out.substr(0, 3000);
      if (at == std::string::npos) continue;
      EXPECT_EQ(r.out.find(unsaved, at + 1), std::string::npos) << "one line: " << said;
      const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
      EXPECT_NE(line.find("failed during the run"), std::string::npos) << line;
      EXPECT_NE(line.find((data / "store.db").string()), std::string::npos) << line;
      // What was saved before the disk filled is still a sound store.
      pf::SqliteStore store;
      EXPECT_EQ(store.open(data / "store.db", {.mode = pf::SqliteStore::Mode::ReadOnly}).status,
                pf::SqliteStore::OpenStatus::Opened)
          << said;
    }
  }
}

// Levels 6 to 8 and 13 to 15 share a difficulty band; before, a range gave them one seed.
TEST_F(CommandLine, LevelRangesGiveEveryLevelItsOwnRepeatableSeed) {
  for (const std::string seed : {"", " --seed 4"}) {
    const apptest::CommandRun r = apptest::runStampede("level --range 6-15" + seed, "", 0, false);
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
    std::set<uint32_t> seeds;
    std::set<std::string> maps;
    std::vector<nlohmann::json> levels;
    for (const std::string& line : linesOf(r.out)) {
      if (line.empty() || line[0] != '{') continue;
      levels.push_back(nlohmann::json::parse(line));
      seeds.insert(levels.back()["seed"].get<uint32_t>());
      maps.insert(levels.back()["mapString"].get<std::string>());
    }
    ASSERT_EQ(levels.size(), 10u) << r.out.substr(0, 2000);
    EXPECT_EQ(seeds.size(), 10u) << seed;
    // With a fixed run seed the tracks are known to differ; from the clock two short tracks
    // could match by chance.
    if (!seed.empty()) {
      EXPECT_EQ(maps.size(), 10u) << "every generated track differs";
    }
    // A line's seed rebuilds that level alone.
    const nlohmann::json& eighth = levels[2];
    const apptest::CommandRun one =
        apptest::runStampede("level 8 --json --seed " + std::to_string(eighth["seed"].get<uint32_t>()), "", 0, false);
    ASSERT_EQ(one.status, 0) << one.out.substr(0, 2000);
    EXPECT_NE(one.out.find("\"mapString\":" + eighth["mapString"].dump()), std::string::npos) << one.out.substr(0, 2000);
  }
  // The same run seed gives the same run.
  EXPECT_EQ(apptest::runStampede("level --range 6-9 --seed 4", "", 0, false).out,
            apptest::runStampede("level --range 6-9 --seed 4", "", 0, false).out);
}

// Files that are not regular files, where the game reads its keep file and its ad settings: the
// run says so in a line each and goes on, instead of blocking on a FIFO or reading /dev/zero.
TEST_F(CommandLine, AFifoKeepFileAndDevZeroAdSettingsAreRefusedInALineEach) {
  ASSERT_EQ(::mkfifo((dir / "log.dat").c_str(), 0600), 0);
  const apptest::CommandRun r = apptest::runStampede(
      "--headless --frames 240 --ads /dev/zero --backend http://127.0.0.1:1/ --data-dir " + dir.string(), "", 120);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("log.dat ignored: not a regular file (a FIFO)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ad network settings /dev/zero refused: not a regular file"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "log.dat")));
}

TEST_F(CommandLine, TheLocalBackendRefusesAPortInUse) {
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(taken, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(taken, 4), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const int port = ntohs(a.sin_port);
  const apptest::CommandRun r = apptest::runStampede("backend --port " + std::to_string(port), "", 60);
  ::close(taken);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("127.0.0.1:" + std::to_string(port) + ": the port is already in use"), std::string::npos) << r.out;
}

}  // namespace
