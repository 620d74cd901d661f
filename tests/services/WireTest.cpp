// The services' connections as the game assembles them: each server has its own HTTP worker, so
// one that hangs holds up nobody else, and closing the services takes a bounded time and keeps
// whatever did not get through.
#include "LocalServer.h"
#include "ServicesTestSupport.h"
#include "platform/StoreTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/native/NativePlugin.h"
#include "platform/native/RecordingPlugin.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "services/AnalyticsPipeline.h"
#include "services/FIRhelper.h"
#include "services/KeepLog.h"
#include "services/Lifecycle.h"
#include "services/LocalBackend.h"
#include "services/LogEventApi.h"
#include "services/ServicesRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Takes every request and answers none until released (the end of the test).
struct HangingServer {
  testsupport::LocalServer local;
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  std::atomic<int> entered{0};
  HangingServer() {
    local.server.Post(".*", [this](const httplib::Request&, httplib::Response& rs) {
      ++entered;
      std::unique_lock lock(m);
      cv.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
      rs.set_content(R"({"status":1})", "application/json");
    });
    local.start();
  }
  ~HangingServer() {
    {
      std::lock_guard lock(m);
      released = true;
    }
    cv.notify_all();
    local.stop();
  }
};

// Records how many log records reached it.
struct CountingCollector {
  testsupport::LocalServer local;
  std::atomic<int> posts{0};
  CountingCollector() {
    local.server.Post("/v1/logs", [this](const httplib::Request&, httplib::Response& rs) {
      ++posts;
      rs.set_content("{}", "application/json");
    });
    local.start();
  }
  std::string url() const { return local.base() + "v1/logs"; }
};

struct Wire : ::testing::Test {
  pf::MemoryStore store;
  pf::ManualClock clock{1'700'000'000'000};
  pf::RecordingPlugin plugin;
  storetest::TempDir dir;
  std::unique_ptr<pf::Scene> scene = std::make_unique<pf::Scene>();
  std::unique_ptr<ServicesRoot> root;

  void SetUp() override {
    pf::setStore(&store);
    pf::setClock(&clock);
    pf::setNativePlugin(&plugin);
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
    MyAdsHelperBridge::isFirst = true;
  }
  void TearDown() override {
    root.reset();
    scene.reset();
    MyAdsHelperBridge::hooks = {};
    GameRes::timeStartGame = 0;
    GameRes::duarationPlayLv = 0;
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
    pf::setNativePlugin(nullptr);
    pf::setClock(nullptr);
    pf::setStore(nullptr);
  }
  void start(const std::string& backend, const std::string& otlp) {
    ServicesOptions o;
    o.dataDir = dir.path();
    o.backendAddress = backend;
    o.otlpLogsUrl = otlp;
    root = std::make_unique<ServicesRoot>(*scene, o);
  }
  void play(float seconds) { svctest::playFrames(*scene, clock, seconds); }
  bool waitFor(const std::function<bool()>& done) { return svctest::frameUntil(*scene, done); }
  static AnalyticsEvent event(const char* name) { return {.name = name, .params = {}, .stream = "analytics", .timeMs = 1}; }
  // Closes the services as the game does at exit; the real time it took.
  std::chrono::milliseconds close() {
    const auto t0 = std::chrono::steady_clock::now();
    root.reset();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  }
};

TEST_F(Wire, AHangingBackendDoesNotHoldUpTheAnalyticsBatches) {
  HangingServer backend;
  CountingCollector collector;
  start(backend.local.base(), collector.url());
  LogEventApi::Instance().logLevel(1, TypeDif::Easy, LevelPassStatus::Play, "start");
  ASSERT_TRUE(waitFor([&] { return backend.entered > 0; }));
  analyticsPipeline().record(event("level_001_play"));
  play(5.1f);  // the exporter's flush time
  // The backend's request is still unanswered (its timeout is 15 s, then one retry) while the
  // batch goes through.
  ASSERT_TRUE(waitFor([&] { return collector.posts > 0; }));
  EXPECT_FALSE(backend.released);
}

TEST_F(Wire, ClosingWithServersThatNeverAnswerIsBoundedAndKeepsWhatWasUnsent) {
  HangingServer backend;
  HangingServer collector;
  start(backend.local.base(), collector.local.base() + "v1/logs");
  LogEventApi::Instance().logLevel(4, TypeDif::Hard, LevelPassStatus::Win, "end");
  analyticsPipeline().record(event("level_004_win"));
  play(5.1f);
  ASSERT_TRUE(waitFor([&] { return backend.entered > 0 && collector.entered > 0; }));

  // Each transfer would wait 15 s for its answer; closing cuts them short after the wait.
  EXPECT_LT(close().count(), 3000);
  const auto kept = keeplog::parse(storetest::readFile(dir / "log.dat"), clock.nowMs());
  int levels = 0;
  for (const auto& r : kept.records) levels += r.url.find("/api/logLevel?") != std::string::npos;
  EXPECT_EQ(levels, 1);
  const std::string pending = storetest::readFile(dir / "otlp-pending.jsonl");
  EXPECT_NE(pending.find("\"level_004_win\""), std::string::npos) << pending;
}

TEST_F(Wire, AnswersThatComeWhileClosingAreTakenAndQueuedAnalyticsAreSent) {
  LocalBackend backend;
  ASSERT_GT(backend.start(), 0);
  CountingCollector collector;
  start(backend.address(), collector.url());
  // Sent and queued in the very last frame: closing waits for the answers instead of keeping
  // an event the backend has just received (it would arrive twice).
  LogEventApi::Instance().logLevel(2, TypeDif::Easy, LevelPassStatus::Lose, "track");
  analyticsPipeline().record(event("level_002_lose"));
  close();
  EXPECT_EQ(backend.records().size(), 1u);
  EXPECT_TRUE(keeplog::parse(storetest::readFile(dir / "log.dat"), clock.nowMs()).records.empty());
  EXPECT_EQ(collector.posts, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "otlp-pending.jsonl"));
}

}  // namespace
