/*
 * Drives the event log client against an in-process HTTP backend and checks what arrives, what
 * stays in log.dat and what a later launch resends. Most fixture tests point the shared service
 * settings at an address, log through the LogEventApi singleton, call settle() and then compare
 * the backend's records with the client's list and the file. The list is loaded from log.dat when
 * the singleton is first used, so a test that prepares the file writes it before calling
 * Instance(). The remaining tests feed text straight to the keeplog parser, the answer check and
 * the backend's own server.
 */
#include "ServicesTestSupport.h"
#include "platform/core/Log.h"
#include "progression/GameRes.h"
#include "services/LocalBackend.h"
#include "services/Sha256.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

using svctest::ServicesWorld;

// Copying into a map sorts the parameters by key, so a comparison does not depend on their order
// in the URL.
std::map<std::string, std::string> queryOf(const BackendRecord& r) { return {r.query.begin(), r.query.end()}; }

// The backend is built with each test but listens only after up(), so tests that need a dead
// address or another server leave it unstarted.
struct LogEventApiTest : ServicesWorld {
  LocalBackend backend;
  // The port is known only once start() returns, so the address is set after it. A failed ASSERT
  // returns from up() alone; the calling test carries on.
  void up() {
    ASSERT_GT(backend.start(), 0);
    serviceSettings().backendAddress = backend.address();
  }
  std::string keepText() { return storetest::readFile(dir / "log.dat"); }
};

TEST_F(LogEventApiTest, EventsArriveWithExactPathsQueryKeysAndBodies) {
  up();
  // The fraction shows that duration is cut, not rounded: 12.9 is expected as the string "12". The
  // field is static and outlives the fixture, hence the reset to 0 after settle().
  GameRes::duarationPlayLv = 12.9f;
  // LogAds takes no level argument; the 7 in the expected logAd bodies comes from this stored
  // value.
  pf::store().setInt("game_res_level", 7);
  auto& log = LogEventApi::Instance();
  log.logLogin();
  log.logLevel(7, TypeDif::Normal, LevelPassStatus::Win, "end \"battle\"");
  log.logResource(7, "source", "gold", 1, "gold", 50, 100, 150, "UpgradeATK");
  log.LogAds(AdsTypeLog::Reward, "shop");
  log.LogAds(AdsTypeLog::Interstitial, "level&end");
  settle();
  GameRes::duarationPlayLv = 0;

  const auto got = backend.records();
  // Fatal on a mismatch, because got[0] is read further down.
  ASSERT_EQ(got.size(), 5u);
  struct Want {
    const char* path;
    const char* body;
  } want[] = {
      {"/api/login", R"({"country":"vn"})"},
      {"/api/logLevel",
       R"({"level":7,"levelDifficulty":"Normal","duration":"12","passLevelStatus":"Win","where":"end \"battle\""})"},
      {"/api/logResource",
       R"({"level":7,"flowType":"source","itemType":"gold","itemId":1,"currency":"gold","amount":50,"valueBefore":100,"valueAfter":150,"dictionaryDetail":"UpgradeATK"})"},
      {"/api/logAd", R"({"level":7,"typeAd":"Reward","where":"shop","count":1})"},
      {"/api/logAd", R"({"level":7,"typeAd":"Interstitial","where":"level&end","count":2})"},
  };
  // The client answers in order per worker, but compare as a set of (path, body) to be safe.
  std::multimap<std::string, std::string> seen;
  // Both ads share the path /api/logAd, so a plain map would drop one of them.
  for (const auto& r : got) seen.emplace(r.path, r.body);
  for (const auto& w : want) {
    auto range = seen.equal_range(w.path);
    bool found = false;
    for (auto it = range.first; it != range.second; ++it) found = found || it->second == w.body;
    EXPECT_TRUE(found) << w.path << " " << w.body;
  }
  // No expected value belongs to one particular event, so it does not matter which record came
  // first. Comparing whole maps also fails on an extra key.
  const std::map<std::string, std::string> q = queryOf(got[0]);
  EXPECT_EQ(q, (std::map<std::string, std::string>{{"gameid", "1013"},
                                                    {"deviceid", "device-1"},
                                                    {"version", "101"},
                                                    {"platform", "ANDROID"},
                                                    {"country", "vn"},
                                                    {"createTime", "1700000000000"}}));
  // The store holds the number for the next ad: the two ads were sent with 1 and 2, leaving 3.
  // Reading with a default of 1 means a missing key cannot pass.
  EXPECT_EQ(pf::store().getInt("gameResCountAds", 1), 3);
  EXPECT_TRUE(keepText().empty());
}

// An id of two characters or fewer counts as absent here: "ab" and "" give device-1, while the
// 36-character id gives its SHA-256 in hex.
TEST_F(LogEventApiTest, TheAdvertisingIdIsSentOnlyAsADigestAndShortOnesFallBackToTheDevice) {
  up();
  struct Case {
    std::string adId;
    std::string wantDevice;
  } cases[] = {{"ab", "device-1"}, {"", "device-1"}, {"38400000-8cf0-11bd-b23e-10b96e40000d",
                                                      svc::sha256Hex("38400000-8cf0-11bd-b23e-10b96e40000d")}};
  for (const auto& c : cases) {
    serviceSettings().advertisingId = [id = c.adId] { return id; };
    const std::string url = LogEventApi::Instance().getbaseParam(MyEventLog::login);
    // The closing & makes the whole value match, so a longer id that merely starts with the wanted
    // one does not pass.
    EXPECT_NE(url.find("deviceid=" + c.wantDevice + "&"), std::string::npos) << url;
    // An empty string is found at position 0 of any text and two letters may turn up by chance, so
    // only the long id can be checked for absence.
    if (c.adId.size() > 2) {
      EXPECT_EQ(url.find(c.adId), std::string::npos);
    }
  }
}

TEST_F(LogEventApiTest, UndeliveredEventsAreKeptAndDeliveredOnceEachOnTheNextStart) {
  // Server down: a port that was just ours and is closed again.
  {
    LocalBackend gone;
    ASSERT_GT(gone.start(), 0);
    serviceSettings().backendAddress = gone.address();
  }
  {
    pf::log::LogCapture cap;
    auto& log = LogEventApi::Instance();
    log.logLevel(3, TypeDif::Easy, LevelPassStatus::Lose, "track");
    log.LogAds(AdsTypeLog::Interstitial, "end");
    settle();
    ASSERT_EQ(log.listQueueLog().size(), 2u);
    // A resend of the first kept event fails too; the one kept after it is still in the file.
    log.pushMemLog();
    log.pushMemLog();  // one resend in flight at most
    settle();
    // The count is 1 after one failed first delivery and two pushMemLog() calls: the first
    // delivery is not counted, and the second call came while a resend was still out.
    EXPECT_EQ(log.listQueueLog().front().tryCount, 1);
  }
  const auto kept = keeplog::parse(keepText(), clock.nowMs());
  ASSERT_EQ(kept.records.size(), 2u);
  EXPECT_EQ(kept.records[0].tryCount, 1);
  EXPECT_NE(kept.records[0].url.find("/api/logLevel?"), std::string::npos);
  EXPECT_NE(kept.records[1].url.find("/api/logAd?"), std::string::npos);

  // Next start with the backend up: the kept URLs point at the old address, so serve there.
  LogEventApi::resetForNextLaunch();
  up();
  std::vector<ObjectLog> moved = kept.records;
  for (auto& r : moved) r.url = backend.address() + r.url.substr(r.url.find("/api/") + 1);
  // This has to come before Instance(), which reads the file into the list for the new launch.
  ASSERT_TRUE(keeplog::writeAtomic(dir / "log.dat", moved));
  auto& next = LogEventApi::Instance();
  ASSERT_EQ(next.listQueueLog().size(), 2u);
  next.pushMemLog();
  // A second call during a resend must not send the first event twice; the exact count of two
  // records below depends on that. One push drains the whole list, each confirmation sending the
  // next event.
  next.pushMemLog();
  settle();
  const auto got = backend.records();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].path, "/api/logLevel");
  EXPECT_EQ(got[1].path, "/api/logAd");
  // This test stores no level, so the ad carries the default of 1.
  EXPECT_EQ(got[1].body, R"({"level":1,"typeAd":"Interstitial","where":"end","count":1})");
  EXPECT_TRUE(next.listQueueLog().empty());
  EXPECT_TRUE(keepText().empty());
}

TEST_F(LogEventApiTest, AnAnswerWithoutAWholeStatusOneKeepsTheEvent) {
  up();
  // The answer begins with the same characters as a confirmation, "status":1, and differs only in
  // the digit that follows.
  backend.setAnswer(R"({"status":10})");
  LogEventApi::Instance().logLogin();
  settle();
  EXPECT_EQ(LogEventApi::Instance().listQueueLog().size(), 1u);
  EXPECT_EQ(keeplog::parse(keepText(), clock.nowMs()).records.size(), 1u);
}

TEST_F(LogEventApiTest, TheLocalBackendRecordsEachEventAsAJsonLine) {
  LocalBackend recorder(dir / "events.jsonl");
  ASSERT_GT(recorder.start(), 0);
  serviceSettings().backendAddress = recorder.address();
  LogEventApi::Instance().logSessionMode(4, "endless", 10, 70, 60);
  settle();
  // Stopped before the file is read, so the server is no longer writing to it.
  recorder.stop();
  const std::string text = storetest::readFile(dir / "events.jsonl");
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  // The single trailing line break is whitespace to JSON, so the whole file parses as one
  // document. The event body inside it is a string, not a nested object, and is compared as text.
  const auto line = nlohmann::json::parse(text);
  EXPECT_EQ(line["path"], "/api/logSessionMode");
  EXPECT_EQ(line["query"]["gameid"], "1013");
  EXPECT_EQ(line["body"], R"({"level":4,"mode":"endless","startTime":10,"endTime":70,"duration":60})");
}

// Answers each request when the test says so; the backend log's resends, one at a time.
struct ManualHttp final : pf::HttpClient {
  std::vector<pf::HttpJob> sent;
  // Nothing is answered here: the callback waits in sent until the test calls answer(), which
  // leaves a request in flight for as long as needed.
  void send(pf::HttpRequest request, pf::HttpDone done) override { sent.push_back({std::move(request), std::move(done)}); }
  size_t pending() const override { return sent.size(); }
  // Answers the oldest request; at least one must be waiting. The job is taken out of sent before
  // its callback runs, because the callback may call send() for the next event, and that push_back
  // could move the vector's elements.
  void answer(const std::string& body) {
    pf::HttpJob job = std::move(sent.front());
    sent.erase(sent.begin());
    pf::HttpResponse r;
    r.ok = true;
    r.status = 200;
    r.body = body;
    job.done(r);
  }
};

TEST_F(LogEventApiTest, DrainingKeptEventsAppendsMarksInsteadOfRewritingAndTheFileReadsAsTheList) {
  std::vector<ObjectLog> backlog;
  for (int i = 0; i < 40; ++i) {
    ObjectLog r;
    // Ids rise by one millisecond and lie within the last second, so they are distinct and too
    // young to expire.
    r.logId = clock.nowMs() - 1000 + i;
    r.url = "http://127.0.0.1:1/api/logLevel?n=" + std::to_string(i);
    r.jsonData = R"({"level":)" + std::to_string(i) + "}";
    backlog.push_back(r);
  }
  ASSERT_TRUE(keeplog::writeAtomic(dir / "log.dat", backlog));
  const std::string before = keepText();
  serviceSettings().backendAddress = "http://127.0.0.1:1/";
  ManualHttp manual;
  // The global pointer is put back at the end, since api and manual are locals and it would
  // otherwise dangle. The singleton is reset before that, so the next test loads its own file.
  ApiManager* const real = ApiManager::Instance;
  ApiManager api(manual);
  ApiManager::Instance = &api;
  auto& log = LogEventApi::Instance();
  log.pushMemLog();
  manual.answer(R"({"status":1})");  // the first is confirmed, the second goes out
  manual.answer(R"({"status":0})");  // the second is refused: it stays first, tried once
  log.pushMemLog();
  manual.answer(R"({"status":1})");  // and goes on the next resend
  // The 40 kept lines are as they were: a resend writes a few bytes, not the whole backlog.
  const std::string after = keepText();
  // An unchanged prefix proves that the marks were appended behind the kept lines.
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_LT(after.size(), before.size() + 200);
  // What a kill now would leave: the list, marks applied.
  const auto read = keeplog::parse(after, clock.nowMs());
  ASSERT_EQ(read.records.size(), log.listQueueLog().size());
  // Events 0 and 1 were confirmed, so 40 - 2 = 38 remain and backlog[2] is first. Its count is
  // already 1 without an answer, because a try is recorded when the request goes out.
  ASSERT_EQ(read.records.size(), 38u);
  EXPECT_EQ(read.records[0].url, backlog[2].url);
  EXPECT_EQ(read.records[0].tryCount, 1);  // in flight now
  for (size_t i = 0; i < read.records.size(); ++i) {
    EXPECT_EQ(read.records[i].logId, log.listQueueLog()[i].logId);
    EXPECT_EQ(read.records[i].tryCount, log.listQueueLog()[i].tryCount);
  }
  // Draining the rest compacts as it goes and leaves an empty file.
  while (!manual.sent.empty()) manual.answer(R"({"status":1})");
  EXPECT_TRUE(log.listQueueLog().empty());
  EXPECT_TRUE(keepText().empty());
  LogEventApi::resetForNextLaunch();
  ApiManager::Instance = real;
}

TEST_F(LogEventApiTest, ABacklogPastTheBoundKeepsItsNewestEvents) {
  std::vector<ObjectLog> backlog;
  for (size_t i = 0; i < keeplog::kMaxKept + 5; ++i) {
    ObjectLog r;
    r.logId = clock.nowMs() - 100'000 + static_cast<int64_t>(i);
    r.url = "http://127.0.0.1:1/api/logAd?n=" + std::to_string(i);
    r.jsonData = "{}";
    backlog.push_back(r);
  }
  ASSERT_TRUE(keeplog::writeAtomic(dir / "log.dat", backlog));
  serviceSettings().backendAddress = "http://127.0.0.1:1/";
  // Nothing is logged or pushed here: loading alone applies the bound. With five events too many,
  // backlog[0] to backlog[4] go, and the file is cut down as well.
  const auto& list = LogEventApi::Instance().listQueueLog();
  ASSERT_EQ(list.size(), keeplog::kMaxKept);
  EXPECT_EQ(list.front().url, backlog[5].url);
  EXPECT_EQ(list.back().url, backlog.back().url);
  EXPECT_EQ(keeplog::parse(keepText(), clock.nowMs()).records.size(), keeplog::kMaxKept);
}

TEST(KeepLogFile, MarksFinishOrCountTheLatestEventOfTheirIdAndSharedIdsAreToldApart) {
  const int64_t now = 1'700'000'000'000;
  // Field order of a kept line: id, try count, URL, JSON body, separated by ";s;".
  auto ev = [](int64_t id, int tries, const char* url) { return std::to_string(id) + ";s;" + std::to_string(tries) + ";s;" + url + ";s;{}\n"; };
  struct Case {
    const char* name;
    std::string text;
    // A tried mark carries the full count, not an increment: in "tried then sent", b goes from 0
    // to 3 by one mark, while a is removed by its sent mark.
    std::vector<std::pair<std::string, int>> want;  // url, tryCount
    // Counts the well-formed marks, including those without effect: a mark before its event and
    // one for an unknown id give 2, though a is left as it was. Malformed marks are not counted.
    int marks;
    // True when two live events shared an id and one got a new one. An id reused after its event
    // was sent needs none. At INT64_MAX no higher id exists, so the second event is dropped and
    // this stays false.
    bool renumbered;
  } cases[] = {
      {"older form, no marks", ev(now, 0, "a") + ev(now + 1, 2, "b"), {{"a", 0}, {"b", 2}}, 0, false},
      {"tried then sent", ev(now, 0, "a") + ev(now + 1, 0, "b") + keeplog::formatTried(now, 1) + "\n" +
                              keeplog::formatSent(now) + "\n" + keeplog::formatTried(now + 1, 3) + "\n",
       {{"b", 3}}, 3, false},
      {"a mark before its event or of no event is ignored",
       keeplog::formatSent(now) + "\n" + ev(now, 0, "a") + keeplog::formatSent(now + 9) + "\n", {{"a", 0}}, 2, false},
      {"an id kept again after it was sent", ev(now, 0, "a") + keeplog::formatSent(now) + "\n" + ev(now, 0, "c") +
                                                 keeplog::formatTried(now, 2) + "\n",
       {{"c", 2}}, 2, false},
      {"two events of one id (older files)", ev(now, 0, "a") + ev(now, 0, "b"), {{"a", 0}, {"b", 0}}, 0, true},
      {"malformed marks", "tried;s;x;s;1\nsent;s;\ntried;s;1\n" + ev(now, 0, "a"), {{"a", 0}}, 0, false},
      {"no id left above a shared one", ev(INT64_MAX, 0, "a") + ev(INT64_MAX, 0, "b"), {{"a", 0}}, 0, false},
  };
  for (const auto& c : cases) {
    const auto r = keeplog::parse(c.text, now);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& rec : r.records) got.emplace_back(rec.url, rec.tryCount);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(r.marks, c.marks) << c.name;
    EXPECT_EQ(r.renumbered, c.renumbered) << c.name;
    // Comparing neighbours is enough, as no case yields more than two records.
    for (size_t i = 1; i < r.records.size(); ++i) EXPECT_NE(r.records[i].logId, r.records[i - 1].logId) << c.name;
  }
}

TEST(BackendConfirmed, NeedsStatusOneAsAWholeMember) {
  struct Case {
    const char* text;
    // The check works on the text, not on parsed JSON: a space after the colon is refused, 10 and
    // 1.5 fail because the member does not end after the 1, and a failed match such as 12 does not
    // stop a later "status":1 from counting.
    bool ok;
  } cases[] = {
      {R"({"status":1})", true},        {R"({"message":"ok","status":1,"x":2})", true},
      {R"({"status":10})", false},      {R"({"status": 1})", false},
      {R"({"status":1.5})", false},     {R"({"status":0,"message":"status"})", false},
      {R"({"status":12,"status":1})", true}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(backendConfirmed(c.text), c.ok) << c.text;
}

TEST(KeepLogFile, LinesRoundTripEvenWithSeparatorsAndBreaksInValues) {
  ObjectLog rec;
  rec.logId = 1'700'000'000'123;
  rec.tryCount = 2;
  rec.url = "http://h/api/logAd?where=a;s;b";
  rec.jsonData = R"({"where":"x;s;y","note":"line1\nline2"})";
  const std::string line = keeplog::formatLine(rec);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // formatLine leaves out the line break, so it is added here. Passing the record's own id as the
  // current time makes its age zero.
  const auto back = keeplog::parse(line + "\n", rec.logId);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].logId, rec.logId);
  EXPECT_EQ(back.records[0].tryCount, 2);
  // The separator in a URL is percent-encoded on writing and stays so after reading; the body is
  // compared as parsed JSON, since its escapes may be spelled differently.
  EXPECT_EQ(back.records[0].url, "http://h/api/logAd?where=a%3Bs%3Bb");
  EXPECT_EQ(nlohmann::json::parse(back.records[0].jsonData), nlohmann::json::parse(rec.jsonData));
}

TEST(KeepLogFile, MalformedLinesAreSkippedAndLoggedAndOldOftenTriedOnesDropped) {
  const int64_t now = 1'700'000'000'000;
  const int64_t h = 3'600'000;
  // Dropping takes both age and tries: 80 hours with 4 tries goes, but 80 hours with 3 or 10 hours
  // with 5 stays.
  const std::string text = std::to_string(now - 10 * h) + ";s;5;s;u1;s;{}\n" +   // kept: young
                           std::to_string(now - 80 * h) + ";s;4;s;u2;s;{}\n" +   // dropped
                           std::to_string(now - 80 * h) + ";s;3;s;u3;s;{}\r\n" + // kept: few tries
                           "abc;s;0;s;u4;s;{}\n" +                               // malformed id
                           "1;s;x;s;u5;s;{}\n" +                                 // malformed count
                           "1;s;0;s;u6\n" +                                      // too few fields
                           "1;s;0;s;u7;s;{};s;extra\n" +                         // too many
                           "\n" + std::to_string(now) + ";s;0;s;u8;s;{\"a\":1}";  // no final break
  pf::log::LogCapture cap;
  const auto r = keeplog::parse(text, now);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].url, "u1");
  EXPECT_EQ(r.records[1].url, "u3");
  EXPECT_EQ(r.records[2].jsonData, "{\"a\":1}");
  // These are u4 to u7. The blank line is neither malformed nor logged, and the expired u2 is
  // counted separately.
  EXPECT_EQ(r.malformed, 4);
  EXPECT_EQ(r.expired, 1);
  EXPECT_EQ(cap.count("log.dat line"), 4u);
}

}  // namespace

namespace {

TEST(LocalBackendServer, ARequestThatIsNoUtf8IsStoredReplacedAndEveryLaterAnswerStillWorks) {
  storetest::TempDir dir;
  LocalBackend backend(dir.path() / "events.jsonl");
  const int port = backend.start();
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  // %FF%FE decode to bytes that are no UTF-8, in the body and in the query.
  for (const char* body : {"%7B%22where%22%3A%22%FF%FE%22%7D", "%7B%22level%22%3A2%7D"}) {
    // The JSON library throws by default when it serialises a string that is not UTF-8, so one
    // such record stored raw could break every later answer that lists it.
    const auto r = client.Post("/api/logLevel?country=%FF", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
  for (int i = 0; i < 2; ++i) {
    const auto r = client.Get("/records");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    const auto all = nlohmann::json::parse(r->body);
    ASSERT_EQ(all.size(), 2u);
    // Each of the two bad bytes becomes its own U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(all[0]["body"], "{\"where\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    EXPECT_EQ(all[1]["body"], "{\"level\":2}");
  }
  backend.stop();
  const std::string stored = storetest::readFile(dir.path() / "events.jsonl");
  // Two events give two lines; the reads of /records add none.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 2);
}

TEST(LocalBackendServer, APortInUseIsRefusedNotShared) {
  LocalBackend first;
  const int port = first.start();
  ASSERT_GT(port, 0);
  LocalBackend second;
  // The first server must still be listening here. If the port could be shared, this bind would
  // succeed and requests might reach either server.
  EXPECT_EQ(second.start(port), -1);
  EXPECT_EQ(second.bindError(), "the port is already in use");
  // The refusal has to come back as false at once, without entering the serving loop.
  EXPECT_FALSE(second.serveForever(port));
}

}  // namespace
