// A campaign (`play --headless --levels`) runs the game's services as every other mode does:
// a backend and an OpenTelemetry collector on loopback hear from it, the analytics file is
// written, and none of it changes the game: the level lines are the same with or without them.
#include "../LocalServer.h"
#include "app/RunStampede.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

struct CampaignServices : ::testing::Test {
  std::filesystem::path dir;
  testsupport::LocalServer backend, collector;
  std::mutex m;
  std::vector<std::string> backendPaths;
  std::vector<int64_t> loginTimes;  // each login's createTime
  int otlpPosts = 0;

  void SetUp() override {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("stampede_campaign_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    backend.server.Post(R"(/api/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m);
      backendPaths.push_back(req.matches[1]);
      if (req.matches[1] == "login" && req.has_param("createTime"))
        loginTimes.push_back(std::stoll(req.get_param_value("createTime")));
      res.set_content(R"({"status":1})", "application/json");
    });
    collector.server.Post("/v1/logs", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(m);
      ++otlpPosts;
      res.set_content("{}", "application/json");
    });
    backend.start();
    collector.start();
  }
  void TearDown() override {
    backend.stop();
    collector.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Two levels from a fresh store in its own folder; the clock pinned so the day is the same.
  apptest::CommandRun campaign(const std::string& folder, const std::string& services) {
    return apptest::runStampede("play --headless --levels 2 --seed 5 --json --spend --policy all "
                                "--clock-start 1750000000000 --data-dir " + (dir / folder).string() + " " + services,
                                "", 300, false);
  }
  size_t count(const std::string& kind) {
    std::lock_guard lock(m);
    return static_cast<size_t>(std::count(backendPaths.begin(), backendPaths.end(), kind));
  }
};

TEST_F(CampaignServices, TheBackendAndCollectorHearFromACampaignWhoseLinesTheyDoNotChange) {
  const apptest::CommandRun with =
      campaign("with", "--backend " + backend.base() + " --otlp " + collector.base() + "v1/logs");
  ASSERT_EQ(with.status, 0) << with.out;
  EXPECT_EQ(count("login"), 1u);
  EXPECT_GE(count("logLevel"), 2u) << "one level log a level at least";
  EXPECT_GE(count("logResource"), 1u) << "the gold the levels paid";
  {
    std::lock_guard lock(m);
    EXPECT_GE(otlpPosts, 1);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "with" / "analytics.jsonl"));

  const apptest::CommandRun without = campaign("without", "");
  ASSERT_EQ(without.status, 0) << without.out;
  const auto a = apptest::jsonLines(with.out), b = apptest::jsonLines(without.out);
  ASSERT_EQ(a.size(), 3u) << with.out;  // two levels and the summary
  EXPECT_EQ(a, b) << "the services changed the game's draws";
}

// A headless run's wall clock starts at the real date, so what it logs is dated today and
// moves from launch to launch; --clock-start pins it for runs that must repeat across days.
TEST_F(CampaignServices, AHeadlessRunIsDatedTodayUnlessItsClockIsPinned) {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  struct Case {
    std::string clock;
    int64_t from, to;  // the login's createTime
  };
  for (const Case& c : std::vector<Case>{{"", now - 60'000, now + 3'600'000},
                                         {"--clock-start 1750000000000", 1'750'000'000'000, 1'750'000'060'000}}) {
    {
      std::lock_guard lock(m);
      loginTimes.clear();
    }
    std::filesystem::remove_all(dir / "frames");
    const apptest::CommandRun r = apptest::runStampede(
        "--headless --frames 400 --data-dir " + (dir / "frames").string() + " --backend " + backend.base() + " " + c.clock,
        "", 120);
    ASSERT_EQ(r.status, 0) << r.out;
    std::lock_guard lock(m);
    ASSERT_EQ(loginTimes.size(), 1u) << c.clock << "\n" << r.out;
    EXPECT_GE(loginTimes[0], c.from) << c.clock;
    EXPECT_LE(loginTimes[0], c.to) << c.clock;
  }
}

}  // namespace
