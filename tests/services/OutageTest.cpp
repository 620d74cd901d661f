// A whole session with the backend and the collector down, then a session with both up: every
// event of the first session arrives once, beside the second session's own.
#include "ServicesTestSupport.h"
#include "platform/core/Log.h"
#include "services/AnalyticsPipeline.h"
#include "services/LocalBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <mutex>

namespace {

using svctest::ServicesWorld;
using json = nlohmann::json;

AnalyticsEvent ev(std::string name, std::string key, AnalyticsEvent::Value v) {
  return {.name = std::move(name), .params = {{std::move(key), std::move(v)}}, .stream = "analytics", .timeMs = 5};
}

// An OTLP receiver that keeps each record as "name key=value" text.
struct Collector {
  testsupport::LocalServer server;
  mutable std::mutex m;
  std::vector<std::string> records;
  Collector() {
    server.server.Post("/v1/logs", [this](const httplib::Request& rq, httplib::Response& rs) {
      const json doc = json::parse(rq.body);
      std::lock_guard lock(m);
      for (const auto& r : doc["resourceLogs"][0]["scopeLogs"][0]["logRecords"]) {
        std::string text = r["body"]["stringValue"].get<std::string>();
        for (const auto& a : r["attributes"]) {
          const std::string key = a["key"];
          if (key == "event.name" || key == "event.stream") continue;
          const auto& v = a["value"];
          text += " " + key + "=" + (v.contains("intValue") ? v["intValue"].get<std::string>() : v["stringValue"].get<std::string>());
        }
        records.push_back(text);
      }
      rs.set_content("{}", "application/json");
    });
    server.start();
  }
  std::map<std::string, int> counts() const {
    std::lock_guard lock(m);
    std::map<std::string, int> c;
    for (const auto& r : records) ++c[r];
    return c;
  }
};

size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

struct OutageTest : ServicesWorld {
  std::filesystem::path pending() const { return dir.path() / "otlp-pending.jsonl"; }
  OtlpLogExporter::Options options(std::string url) const {
    OtlpLogExporter::Options o;
    o.url = std::move(url);
    o.batchSize = 3;
    o.maxAttempts = 2;
    o.pendingFile = pending();
    return o;
  }
  // Pumps the main loop on the manual clock until nothing is queued or in flight anywhere.
  void pumpUntilQuiet(OtlpLogExporter& ex) {
    ASSERT_TRUE(testsupport::pumpUntil(
        queue, [&] { return http->pending() == 0 && queue.size() == 0 && ex.queued() == 0 && !ex.inFlight(); },
        [&] {
          clock.advance(1000);
          http->pump();
          ex.pump();
        }));
  }
};

TEST_F(OutageTest, EventsOfASessionWithEverythingDownArriveOnceEachInTheNextSession) {
  // Two ports that were just ours and are closed again: nothing listens there in session 1.
  int backendPort = 0;
  std::string deadCollector;
  {
    LocalBackend gone;
    backendPort = gone.start();
    ASSERT_GT(backendPort, 0);
    serviceSettings().backendAddress = gone.address();
    testsupport::LocalServer goneCollector;
    goneCollector.start();
    deadCollector = goneCollector.base() + "v1/logs";
  }

  // Session 1.
  {
    OtlpLogExporter exporter(*http, options(deadCollector));
    auto& log = LogEventApi::Instance();
    log.logLevel(3, TypeDif::Easy, LevelPassStatus::Lose, "track");
    log.LogAds(AdsTypeLog::Interstitial, "end");
    log.logResource(3, "source", "gold", 1, "gold", 50, 100, 150, "Chest");
    for (int i = 0; i < 4; ++i) exporter.add(ev("level_start", "level", int64_t{i}));
    exporter.add(ev("shop", "item", std::string("head \"3\"")));
    exporter.flush();  // one batch fails and comes back
    settle();
    exporter.flush();  // the game exits with this one unanswered
    EXPECT_TRUE(exporter.inFlight());
    EXPECT_EQ(log.listQueueLog().size(), 3u);
  }
  settle();
  LogEventApi::resetForNextLaunch();

  // Session 2: the backend is back at its address, the collector at a new one.
  LocalBackend backend;
  ASSERT_EQ(backend.start(backendPort), backendPort);
  Collector collector;
  {
    OtlpLogExporter exporter(*http, options(collector.server.base() + "v1/logs"));
    // They stay in the file until the collector has confirmed them.
    EXPECT_EQ(lineCount(storetest::readFile(pending())), 5u);
    EXPECT_EQ(exporter.queued(), 5u);
    auto& log = LogEventApi::Instance();
    log.pushMemLog();  // as at start-up
    log.logLogin();
    exporter.add(ev("session2", "n", int64_t{7}));
    pumpUntilQuiet(exporter);
    settle();
    EXPECT_TRUE(log.listQueueLog().empty());
    EXPECT_EQ(exporter.dropped(), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(pending()));  // nothing left to keep

  std::map<std::string, int> paths;
  for (const auto& r : backend.records()) {
    ++paths[r.path];
    if (r.path == "/api/logResource") {
      EXPECT_NE(r.body.find("\"Chest\""), std::string::npos) << r.body;
    }
    if (r.path == "/api/logLevel") {
      EXPECT_NE(r.body.find("\"track\""), std::string::npos) << r.body;
    }
  }
  const std::map<std::string, int> wantPaths = {
      {"/api/logLevel", 1}, {"/api/logAd", 1}, {"/api/logResource", 1}, {"/api/login", 1}};
  EXPECT_EQ(paths, wantPaths);
  const std::map<std::string, int> wantRecords = {{"level_start level=0", 1}, {"level_start level=1", 1},
                                                  {"level_start level=2", 1}, {"level_start level=3", 1},
                                                  {"shop item=head \"3\"", 1}, {"session2 n=7", 1}};
  EXPECT_EQ(collector.counts(), wantRecords);
}

TEST_F(OutageTest, APendingFileIsReadBackWithinTheQueueBoundAndBadLinesAreSkippedWithOneLine) {
  struct Case {
    const char* name;
    std::string text;
    size_t maxQueued;
    size_t queued;
    uint64_t dropped;
    bool warned;
  } cases[] = {
      {"good lines", AnalyticsFile::toJsonLine(ev("a", "k", int64_t{1})) + "\n" +
                         AnalyticsFile::toJsonLine(ev("b", "k", std::string("x"))) + "\r\n\n",
       10, 2, 0, false},
      {"malformed lines", "not json\n{\"time\":1}\n[1]\n" + AnalyticsFile::toJsonLine(ev("a", "k", int64_t{1})) +
                              "\n{\"time\":1,\"stream\":\"s\",\"event\":\"e\",\"params\":{\"k\":[1]}}\n",
       10, 1, 0, true},
      {"more than the queue holds", AnalyticsFile::toJsonLine(ev("a", "k", int64_t{1})) + "\n" +
                                        AnalyticsFile::toJsonLine(ev("b", "k", int64_t{2})) + "\n" +
                                        AnalyticsFile::toJsonLine(ev("c", "k", int64_t{3})) + "\n",
       2, 2, 1, false},
  };
  for (const auto& c : cases) {
    storetest::writeFile(pending(), c.text);
    pf::log::LogCapture cap;
    auto o = options("");  // no collector: nothing leaves the queue
    o.maxQueued = c.maxQueued;
    {
      OtlpLogExporter exporter(*http, o);
      EXPECT_EQ(exporter.queued(), c.queued) << c.name;
      EXPECT_EQ(exporter.dropped(), c.dropped) << c.name;
      // Compacted at once to what was queued: nothing it dropped or could not read is left.
      EXPECT_EQ(lineCount(storetest::readFile(pending())), c.queued) << c.name;
    }
    int warnings = 0;
    for (const auto& l : cap.lines()) warnings += l.find("mysdk: otlp-pending.jsonl") != std::string::npos;
    EXPECT_EQ(warnings, c.warned ? 1 : 0) << c.name;
    // What was read is written again at the end, in order, and reads back the same.
    OtlpLogExporter again(*http, o);
    EXPECT_EQ(again.queued(), c.queued) << c.name;
    EXPECT_EQ(again.dropped(), 0u) << c.name;
  }
}

TEST_F(OutageTest, ACollectorThatStaysAwayCannotGrowThePendingFilePastAboutTwiceTheQueue) {
  auto o = options("");  // no collector: only the queue bound lets events go
  o.maxQueued = 10;
  size_t mostLines = 0;
  {
    OtlpLogExporter exporter(*http, o);
    for (int i = 0; i < 500; ++i) {
      exporter.add(ev("e" + std::to_string(i), "n", int64_t{i}));
      mostLines = std::max(mostLines, lineCount(storetest::readFile(pending())));
    }
    EXPECT_EQ(exporter.dropped(), 490u);
  }
  EXPECT_LE(mostLines, 10u + 64u);
  OtlpLogExporter next(*http, o);
  EXPECT_EQ(next.queued(), 10u);
  EXPECT_EQ(next.dropped(), 0u);
  const std::string text = storetest::readFile(pending());
  EXPECT_NE(text.find("\"e490\""), std::string::npos);
  EXPECT_EQ(text.find("\"e489\""), std::string::npos);
}

// Holds every request until the test answers it.
struct HeldHttp final : pf::HttpClient {
  std::vector<pf::HttpJob> sent;
  void send(pf::HttpRequest request, pf::HttpDone done) override { sent.push_back({std::move(request), std::move(done)}); }
  size_t pending() const override { return sent.size(); }
  void answerOk() {
    pf::HttpJob job = std::move(sent.front());
    sent.erase(sent.begin());
    pf::HttpResponse r;
    r.ok = true;
    r.status = 200;
    job.done(r);
  }
};

TEST_F(OutageTest, AKillAtAnyMomentLosesNoQueuedEventAndBringsBackNoConfirmedOne) {
  // The child is killed at the moment the test chose; no destructor runs, as with kill -9.
  struct Case {
    const char* name;
    int confirmed;  // batches of 3 the collector took before the kill
    bool inFlight;  // one more batch on the wire at the kill
    std::vector<std::string> back;
  } cases[] = {
      {"queued only", 0, false, {"e0", "e1", "e2", "e3", "e4", "e5", "e6"}},
      {"one batch confirmed", 1, false, {"e3", "e4", "e5", "e6"}},
      {"one confirmed, one unanswered", 1, true, {"e3", "e4", "e5", "e6"}},
      {"two confirmed", 2, false, {"e6"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(pending());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HeldHttp held;
      auto o = options("http://127.0.0.1:1/v1/logs");
      OtlpLogExporter exporter(held, o);
      for (int i = 0; i < 7; ++i) exporter.add(ev("e" + std::to_string(i), "n", int64_t{i}));
      for (int b = 0; b < c.confirmed; ++b) {
        exporter.flush();
        held.answerOk();
      }
      if (c.inFlight) exporter.flush();
      ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name;

    HeldHttp held;
    OtlpLogExporter next(held, options("http://127.0.0.1:1/v1/logs"));
    std::vector<std::string> names;
    while (next.queued() > 0) {
      next.flush();
      // The batch's names, read from the request body.
      const json doc = json::parse(held.sent.back().request.body);
      for (const auto& r : doc["resourceLogs"][0]["scopeLogs"][0]["logRecords"]) names.push_back(r["body"]["stringValue"].get<std::string>());
      held.answerOk();
    }
    EXPECT_EQ(names, c.back) << c.name;
  }
}

}  // namespace
