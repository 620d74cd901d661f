/*
 * Drives analytics events from the logging calls through the shared pipeline to their two ends, a
 * collector on a local HTTP server and a rotating file, and checks what arrives. Events logged
 * before the service is ready wait in a static list and are replayed on the service's first frame.
 * The exporter gathers events into batches, and its flush or pump starts a request whose outcome
 * shows after settle(). Pipeline, wait list and status are process-wide, so the fixture resets
 * them around each test. The last test watches attribution events through the pipeline's observer
 * instead of a collector.
 */
#include "ServicesTestSupport.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "services/AdjustHelper.h"
#include "services/AnalyticsPipeline.h"
#include "services/FIRhelper.h"
#include "services/Sha256.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

namespace {

using svctest::ServicesWorld;
using json = nlohmann::json;

// Collects what the pipeline records, in order.
struct AnalyticsTest : ServicesWorld {
  pf::Scene scene;
  void SetUp() override {
    ServicesWorld::SetUp();
    // Both are static and outlive a test: a leftover event would be replayed into the next test's
    // counts, and a status still at 1 would send events straight on instead of queueing them.
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
  }
  void TearDown() override {
    // The pipeline holds raw pointers to an exporter and a file that were locals of the test body,
    // and an observer that captures such locals by reference. They are gone by now, so the links
    // are cut before the base class tears down the rest.
    analyticsPipeline() = {};
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
    ServicesWorld::TearDown();
  }
};

// The attribute value of key in an OTLP log record, as text.
std::string attrOf(const json& rec, const std::string& key) {
  for (const auto& a : rec["attributes"])
    if (a["key"] == key) {
      const auto& v = a["value"];
      return v.contains("intValue") ? "int:" + v["intValue"].get<std::string>() : v["stringValue"].get<std::string>();
    }
  return "<none>";
}

TEST_F(AnalyticsTest, EventsBeforeTheServiceAreReplayedInOrderAndReachTheCollectorIntact) {
  testsupport::LocalServer collector;
  std::mutex m;
  std::vector<std::string> bodies;
  collector.server.Post("/v1/logs", [&](const httplib::Request& rq, httplib::Response& rs) {
    // The handler runs on the server's thread while the test body runs on its own, so the list is
    // shared under the lock.
    std::lock_guard lock(m);
    bodies.push_back(rq.body);
    rs.set_content("{}", "application/json");
  });
  collector.start();
  OtlpLogExporter::Options o;
  o.url = collector.base() + "v1/logs";
  OtlpLogExporter exporter(*http, o);
  AnalyticsFile file(dir.path());
  analyticsPipeline().exporter = &exporter;
  analyticsPipeline().file = &file;

  // Logged before the service object exists: queued, not dropped at its creation.
  FIRhelper::logEvent("level_001_play");
  FIRhelper::logEvent("gift", "coins", 0);
  FIRhelper::logEvent("edge", "v", QueueLogFir::NO_INT);  // no value: replays as plain
  FIRhelper::logEvent("shop", "item", std::string("head3"));
  FIRhelper::logEvent("blank", "item", std::string());
  scene.createObject("FIRhelper").addComponent<FIRhelper>();
  // Creating the component replays nothing: all five events still wait, and the frame below is
  // what empties the list.
  EXPECT_EQ(FIRhelper::listWaitLog.size(), 5u);
  scene.frame(1.0f / 60);  // first frame: service ready, queue replayed
  EXPECT_EQ(FIRhelper::statusInitFir, 1);
  EXPECT_TRUE(FIRhelper::listWaitLog.empty());
  // With the status at 1 this event skips the wait list, yet it must still come out behind the
  // replayed ones.
  FIRhelper::logEvent("after", "n", 7);
  exporter.flush();
  settle();

  std::unique_lock collected(m);  // the collector's thread wrote them
  // One request has to carry all seven events: "login", which the service logs itself when it
  // becomes ready, the five replayed ones and "after". The assert stops the test before bodies[0]
  // could be read from an empty list.
  ASSERT_EQ(bodies.size(), 1u);
  const json doc = json::parse(bodies[0]);
  const json& res = doc["resourceLogs"][0];
  EXPECT_EQ(attrOf(res["resource"], "service.name"), "stampede");
  const json& recs = res["scopeLogs"][0]["logRecords"];
  struct Want {
    const char* name;
    const char* key;
    const char* value;
  } want[] = {{"login", "", ""},       {"level_001_play", "", ""}, {"gift", "coins", "int:0"},
              {"edge", "v", "<none>"}, {"shop", "item", "head3"}, {"blank", "item", "<none>"},
              {"after", "n", "int:7"}};
  ASSERT_EQ(recs.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(recs[i]["body"]["stringValue"], want[i].name) << i;
    EXPECT_EQ(attrOf(recs[i], "event.name"), want[i].name) << i;
    // Milliseconds become nanoseconds: 1,700,000,000,000 times 1,000,000, written as a string like
    // the other 64-bit integers.
    EXPECT_EQ(recs[i]["timeUnixNano"], "1700000000000000000") << i;
    if (*want[i].key) {
      EXPECT_EQ(attrOf(recs[i], want[i].key), want[i].value) << i;
    }
  }
  EXPECT_EQ(exporter.exported(), 7u);
  // The same seven are lines of the data folder's analytics file.
  const std::string lines = storetest::readFile(file.path());
  // Counting newlines also proves that the last line was ended, so a later append begins on a line
  // of its own.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 7);
  EXPECT_EQ(json::parse(lines.substr(0, lines.find('\n')))["event"], "login");
}

TEST_F(AnalyticsTest, AFailedBatchGoesBackAndAFullQueueCountsWhatItDrops) {
  OtlpLogExporter::Options o;
  {
    // The server is started just to get a port and is destroyed at the end of the block, so the
    // URL points where nothing listens and the requests fail to connect.
    testsupport::LocalServer gone;
    gone.start();
    o.url = gone.base() + "v1/logs";
  }
  o.maxQueued = 3;
  o.batchSize = 2;
  o.maxAttempts = 2;
  OtlpLogExporter exporter(*http, o);
  // With room for three, adding "d" pushes out "a" and leaves b, c, d. The flush takes a batch of
  // two, leaving d, and "e" makes it d, e. When b and c fail they need two places but find one, so
  // the drop count goes from 1 to 2.
  for (const char* n : {"a", "b", "c", "d"}) exporter.add({.name = n, .params = {}, .stream = "analytics", .timeMs = 1});
  EXPECT_EQ(exporter.dropped(), 1u);  // "a" made room for "d"
  exporter.flush();                   // b, c in flight
  exporter.add({.name = "e", .params = {}, .stream = "analytics", .timeMs = 1});
  settle();
  // b, c came back to the front; only one fit beside d and e.
  EXPECT_EQ(exporter.queued(), 3u);
  EXPECT_EQ(exporter.dropped(), 2u);
  EXPECT_EQ(exporter.exported(), 0u);
}

TEST_F(AnalyticsTest, OnlyStatusesOtlpCallsRetryableAreTriedAgainAndARefusedBatchIsDroppedWithOneLine) {
  // Atomic because the test body sets and reads them while the handler uses them on the server's
  // thread.
  std::atomic<int> status{200};
  std::atomic<int> posts{0};
  testsupport::LocalServer collector;
  collector.server.Post("/v1/logs", [&](const httplib::Request&, httplib::Response& rs) {
    ++posts;
    rs.status = status;
    rs.set_content("{}", "application/json");
  });
  collector.start();
  // A retryable status uses up all three attempts and then returns both events to the queue, with
  // nothing dropped. Other failures end after one attempt and drop both. A 500 belongs to the
  // second group, although 502, 503 and 504 do not.
  struct Case {
    int status;
    int posts;        // attempts the collector saw
    size_t queued;    // back in the queue afterwards
    uint64_t dropped;
    bool pendingKept;  // still in the pending file for the next launch
  } cases[] = {
      {200, 1, 0, 0, false}, {400, 1, 0, 2, false}, {413, 1, 0, 2, false}, {500, 1, 0, 2, false},
      {404, 1, 0, 2, false}, {429, 3, 2, 0, true},  {502, 3, 2, 0, true},  {503, 3, 2, 0, true},
      {504, 3, 2, 0, true},
  };
  for (const auto& c : cases) {
    status = c.status;
    posts = 0;
    const auto pendingFile = dir / "otlp-pending.jsonl";
    // Each case starts without the file, so what is read at the end can hold only this case's
    // events.
    std::filesystem::remove(pendingFile);
    OtlpLogExporter::Options o;
    o.url = collector.base() + "v1/logs";
    o.maxAttempts = 3;
    o.backoffMs = 10;
    o.pendingFile = pendingFile;
    pf::log::LogCapture cap;
    OtlpLogExporter exporter(*http, o);
    exporter.add({.name = "a", .params = {}, .stream = "analytics", .timeMs = 1});
    exporter.add({.name = "b", .params = {}, .stream = "analytics", .timeMs = 1});
    exporter.flush();
    settle();
    EXPECT_EQ(posts, c.posts) << c.status;
    EXPECT_EQ(exporter.queued(), c.queued) << c.status;
    EXPECT_EQ(exporter.dropped(), c.dropped) << c.status;
    EXPECT_EQ(cap.count("collector refused 2 events"), c.dropped > 0 ? 1u : 0u) << c.status;
    // Read while the exporter is still alive, so kept events must already be on disk rather than
    // written by its destructor. A file that does not exist counts as one that kept nothing.
    const std::string kept = std::filesystem::exists(pendingFile) ? storetest::readFile(pendingFile) : "";
    EXPECT_EQ(kept.find("\"event\":\"a\"") != std::string::npos, c.pendingKept) << c.status << ": " << kept;
  }
}

TEST_F(AnalyticsTest, BatchesGoWhenFullOrWhenTheFlushTimeComes) {
  testsupport::LocalServer collector;
  std::atomic<int> posts{0};
  collector.server.Post("/v1/logs", [&](const httplib::Request&, httplib::Response& rs) {
    ++posts;
    rs.set_content("{}", "application/json");
  });
  collector.start();
  OtlpLogExporter::Options o;
  o.url = collector.base() + "v1/logs";
  o.batchSize = 3;
  o.flushEveryMs = 5000;
  OtlpLogExporter exporter(*http, o);
  auto ev = [](const char* n) { return AnalyticsEvent{.name = n, .params = {}, .stream = "analytics", .timeMs = 1}; };
  exporter.add(ev("a"));
  exporter.add(ev("b"));
  exporter.pump();
  EXPECT_FALSE(exporter.inFlight());  // neither full nor due
  // Exactly the flush interval, so the limit itself already counts as due. The batch of two goes
  // although three would fill it.
  clock.advance(5000);
  exporter.pump();
  EXPECT_TRUE(exporter.inFlight());
  settle();
  EXPECT_EQ(exporter.exported(), 2u);
  // The clock does not move here, so only the full batch can start this request. The two posts
  // carry 2 + 3 = 5 events.
  for (const char* n : {"c", "d", "e"}) exporter.add(ev(n));
  exporter.pump();  // full: goes at once
  EXPECT_TRUE(exporter.inFlight());
  settle();
  EXPECT_EQ(exporter.exported(), 5u);
  EXPECT_EQ(posts, 2);
}

TEST_F(AnalyticsTest, TheFileRotatesInsteadOfGrowing) {
  // At most 200 bytes in the current file and two older ones beside it, named .1 and .2. Twenty
  // events are enough to rotate more than twice, so a missing .3 shows that the oldest file is
  // discarded.
  AnalyticsFile file(dir.path(), 200, 2);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(file.append({.name = "event_" + std::to_string(i), .params = {}, .stream = "analytics", .timeMs = 5}));
  EXPECT_LE(std::filesystem::file_size(file.path()), 200u);
  EXPECT_TRUE(std::filesystem::exists(file.path().string() + ".1"));
  EXPECT_TRUE(std::filesystem::exists(file.path().string() + ".2"));
  EXPECT_FALSE(std::filesystem::exists(file.path().string() + ".3"));
  const std::string last = storetest::readFile(file.path());
  EXPECT_NE(last.find("event_19"), std::string::npos);
}

TEST_F(AnalyticsTest, PartnerParametersAlwaysCarryTheCountersAndOnlyADigestOfThePushToken) {
  std::vector<AnalyticsEvent> seen;
  analyticsPipeline().observer = [&](const AnalyticsEvent& e) { seen.push_back(e); };
  pf::store().setInt("analy_pr_countShowAdsFull", 4);
  pf::store().setInt("analy_pr_countShowAdsGift", 2);
  pf::store().setString("get_gcm_id", "push-token-secret");

  AdjustHelper::LogEvent(AdjustEventName::Show_ads);  // not started yet: dropped
  auto& adjust = scene.createObject("Adjust").addComponent<AdjustHelper>();
  AdjustHelper::LogEvent(AdjustEventName::upgrade);  // no entry at 5 in the default list: dropped
  EXPECT_TRUE(seen.empty());
  // The event's enum value is the index into this list, so the Watch_ads entry holds place 1 and
  // keeps fail_level at 2, where its token "tk2" is found.
  adjust.listEvent = {MyAdjustEvent("Show_ads", "tk0", ""), MyAdjustEvent("Watch_ads"),
                      MyAdjustEvent("fail_level", "tk2", "")};
  AdjustHelper::LogEvent(AdjustEventName::fail_level, AdjustHelper::Params{{"level", "7"}, {"Count_show_full", "x"}});
  AdjustHelper::LogEvent(AdjustEventName::Show_ads);
  ASSERT_EQ(seen.size(), 2u);
  using P = std::vector<std::pair<std::string, AnalyticsEvent::Value>>;
  const std::string digest = svc::sha256Hex("push-token-secret");
  EXPECT_EQ(seen[0].name, "fail_level");
  EXPECT_EQ(seen[0].stream, "attribution");
  // The order is fixed: token, the two counters, the digest, then the caller's own parameters. A
  // caller's parameter with a counter's name is appended and does not replace the counter, so "4"
  // stays ahead of "x".
  EXPECT_EQ(seen[0].params, (P{{"token", "tk2"}, {"Count_show_full", "4"}, {"Count_show_gift", "2"},
                                {"gcm_key", digest}, {"level", "7"}, {"Count_show_full", "x"}}));
  EXPECT_EQ(seen[1].params, (P{{"token", "tk0"}, {"Count_show_full", "4"}, {"Count_show_gift", "2"}, {"gcm_key", digest}}));
}

}  // namespace
