/*
 * Drives the curl client against a server on the local machine. A sent request is carried out away
 * from the test's thread, and its callback runs when the queue is drained on the test's thread, or
 * from finishFor at closing. A failed attempt that may be repeated is parked in the client until
 * the manual clock reaches its time and pump() is called, so the retry tests move the clock by
 * exact steps instead of sleeping. The last tests check the wait arithmetic and the URL helpers
 * without a server.
 */
#include "platform/net/HttpClient.h"

#include "LocalServer.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

using testsupport::LocalServer;
using testsupport::pumpUntil;

pf::HttpRequest get(std::string url) {
  pf::HttpRequest r;
  r.url = std::move(url);
  return r;
}

// The manual clock is installed globally by pointer and lives in the fixture, so TearDown must
// take it out before the fixture is destroyed.
struct HttpClientTest : ::testing::Test {
  pf::MainThreadQueue queue;
  LocalServer local;
  pf::ManualClock clock;
  void SetUp() override { pf::setClock(&clock); }
  void TearDown() override { pf::setClock(nullptr); }

  // Sends and drains the queue until the answer is in. It neither moves the clock nor pumps the
  // client, so it suits requests that need no retry. Without an answer it returns a default
  // response, which avoids reading an empty optional.
  pf::HttpResponse call(pf::CurlHttpClient& client, pf::HttpRequest req) {
    std::optional<pf::HttpResponse> got;
    client.send(std::move(req), [&](const pf::HttpResponse& r) { got = r; });
    EXPECT_TRUE(pumpUntil(queue, [&] { return got.has_value(); }));
    return got.value_or(pf::HttpResponse{});
  }
};

TEST_F(HttpClientTest, PostArrivesWithBodyAndHeadersAndAnswersOnTheDrainingThread) {
  // Written on the server's thread, read here: the lock is what orders the two for the
  // thread checker (it cannot see the socket between them).
  std::mutex seenLock;
  std::string seenBody, seenType, seenExtra;
  local.server.Post("/echo", [&](const httplib::Request& rq, httplib::Response& rs) {
    std::lock_guard lock(seenLock);
    seenBody = rq.body;
    seenType = rq.get_header_value("Content-Type");
    seenExtra = rq.get_header_value("X-Kind");
    rs.set_content("{\"status\":1}", "application/json");
  });
  local.start();
  pf::CurlHttpClient client(queue);
  pf::HttpRequest req;
  req.method = "POST";
  req.url = local.base() + "echo";
  req.body = "a=1&b=%22x%22";
  req.contentType = "application/x-www-form-urlencoded";
  req.headers = {{"X-Kind", "test"}};
  std::optional<std::thread::id> answeredOn;
  std::optional<pf::HttpResponse> got;
  client.send(req, [&](const pf::HttpResponse& r) {
    answeredOn = std::this_thread::get_id();
    got = r;
  });
  ASSERT_TRUE(pumpUntil(queue, [&] { return got.has_value(); }));
  EXPECT_TRUE(got->ok);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "{\"status\":1}");
  // The callback has to run where the queue is drained, here the test's own thread, not on the
  // thread that made the transfer.
  EXPECT_EQ(*answeredOn, std::this_thread::get_id());
  std::lock_guard lock(seenLock);
  // The body arrives byte for byte: %22 is neither decoded nor escaped a second time.
  EXPECT_EQ(seenBody, "a=1&b=%22x%22");
  EXPECT_EQ(seenType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seenExtra, "test");
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, FailuresAreReportedNotThrown) {
  local.server.Get("/big", [](const httplib::Request&, httplib::Response& rs) {
    rs.set_content(std::string(5000, 'x'), "text/plain");
  });
  local.server.Get("/missing", [](const httplib::Request&, httplib::Response& rs) { rs.status = 404; });
  local.start();
  pf::CurlHttpClient client(queue);

  pf::HttpRequest big = get(local.base() + "big");
  // The 5000-byte answer passes this limit, and the body must then be empty, not cut to its first
  // 1000 bytes.
  big.maxResponseBytes = 1000;
  const auto r1 = call(client, big);
  EXPECT_FALSE(r1.ok);
  EXPECT_TRUE(r1.body.empty());
  EXPECT_NE(r1.error.find("larger than"), std::string::npos) << r1.error;

  const auto r2 = call(client, get(local.base() + "missing"));
  EXPECT_FALSE(r2.ok);
  EXPECT_EQ(r2.status, 404);
  EXPECT_EQ(r2.error, "HTTP 404");

  // The port is read while the server still runs; after stop() nothing listens there, so the
  // connection fails and status stays 0 because no HTTP answer came.
  const int deadPort = local.port();
  local.stop();
  const auto r3 = call(client, get("http://127.0.0.1:" + std::to_string(deadPort) + "/x"));
  EXPECT_FALSE(r3.ok);
  EXPECT_EQ(r3.status, 0);
  EXPECT_FALSE(r3.error.empty());
}

TEST_F(HttpClientTest, RetriesWaitForTheBackoffOnTheInjectedClock) {
  // Counted on the server's thread and read on the test's, hence atomic.
  std::atomic<int> hits{0};
  local.server.Get("/flaky", [&](const httplib::Request&, httplib::Response& rs) {
    // Hits 1 and 2 answer 503 and hit 3 succeeds, so the request ends after 3 of its 4 allowed
    // attempts.
    if (++hits < 3) {
      rs.status = 503;
      return;
    }
    rs.set_content("fine", "text/plain");
  });
  local.start();
  pf::CurlHttpClient client(queue);
  pf::HttpRequest req = get(local.base() + "flaky");
  req.maxAttempts = 4;
  req.backoffMs = 1000;
  std::optional<pf::HttpResponse> got;
  client.send(req, [&](const pf::HttpResponse& r) { got = r; });

  // The first failure comes back and parks; nothing is resent before the clock moves.
  ASSERT_TRUE(pumpUntil(queue, [&] { return client.retriesWaiting() == 1; }));
  client.pump();
  // One millisecond short of the 1000 ms wait: pumping now must not resend, and the next step of 1
  // ms makes it due.
  clock.advance(999);
  client.pump();
  EXPECT_EQ(hits, 1);
  EXPECT_FALSE(got);

  clock.advance(1);
  client.pump();
  // Second failure: the next wait is doubled.
  ASSERT_TRUE(pumpUntil(queue, [&] { return hits == 2 && client.retriesWaiting() == 1; }));
  // The doubled wait is 2000 ms, so 1999 still leaves the request parked.
  clock.advance(1999);
  client.pump();
  EXPECT_EQ(hits, 2);
  clock.advance(1);
  ASSERT_TRUE(pumpUntil(queue, [&] { return got.has_value(); }, [&] { client.pump(); }));
  EXPECT_TRUE(got->ok);
  EXPECT_EQ(got->body, "fine");
  EXPECT_EQ(got->attempts, 3);
}

// OTLP's rule, as a request brings it: 429 and 502-504 are worth another attempt, 500 is not.
bool onlyBusy(const pf::HttpResponse& r) { return r.status == 0 || r.status == 429 || (r.status >= 502 && r.status <= 504); }

TEST_F(HttpClientTest, ARequestsOwnRetryRuleDecidesWhichStatusesAreTriedAgain) {
  std::atomic<int> status{500};
  std::atomic<int> hits{0};
  local.server.Get("/s", [&](const httplib::Request&, httplib::Response& rs) {
    ++hits;
    rs.status = status;
  });
  local.start();
  pf::CurlHttpClient client(queue);
  // A null rule leaves the choice to the client's default, which repeats 500 but not 404. With
  // onlyBusy the same 500 ends after one attempt, while 503 and 429 use all three.
  struct Case {
    int status;
    bool (*rule)(const pf::HttpResponse&);
    int attempts;
  } cases[] = {{500, nullptr, 3}, {500, onlyBusy, 1}, {400, onlyBusy, 1}, {413, onlyBusy, 1},
               {503, onlyBusy, 3}, {429, onlyBusy, 3}, {404, nullptr, 1}};
  for (const auto& c : cases) {
    // Both are reset before the next request is sent; the previous one has had its final answer by
    // then, so its hits are not counted in this row.
    status = c.status;
    hits = 0;
    pf::HttpRequest req = get(local.base() + "s");
    req.maxAttempts = 3;
    req.backoffMs = 10;
    req.retryable = c.rule;
    std::optional<pf::HttpResponse> got;
    client.send(req, [&](const pf::HttpResponse& r) { got = r; });
    ASSERT_TRUE(pumpUntil(queue, [&] { return got.has_value(); }, [&] {
      // Each round moves the clock by 100 ms, more than either wait here (10 ms, then 20 ms), so a
      // parked attempt is due at the next pump.
      clock.advance(100);
      client.pump();
    }));
    EXPECT_EQ(got->attempts, c.attempts) << c.status;
    // The client's own count must match what the server saw.
    EXPECT_EQ(hits, c.attempts) << c.status;
  }
}

TEST_F(HttpClientTest, ARetryAfterLongerThanTheBackoffIsWaitedOut) {
  std::atomic<int> hits{0};
  local.server.Get("/busy", [&](const httplib::Request&, httplib::Response& rs) {
    if (++hits == 1) {
      rs.status = 503;
      // The header is in seconds, so 7 means 7000 ms, which outlasts the 1000 ms backoff. That is
      // why the clock stops at 6999 first and the resend comes with the last millisecond.
      rs.set_header("Retry-After", "7");
      return;
    }
    rs.set_content("fine", "text/plain");
  });
  local.start();
  pf::CurlHttpClient client(queue);
  pf::HttpRequest req = get(local.base() + "busy");
  req.maxAttempts = 2;
  req.backoffMs = 1000;
  std::optional<pf::HttpResponse> got;
  client.send(req, [&](const pf::HttpResponse& r) { got = r; });
  ASSERT_TRUE(pumpUntil(queue, [&] { return client.retriesWaiting() == 1; }));
  clock.advance(6999);
  client.pump();
  EXPECT_EQ(hits, 1);
  clock.advance(1);
  ASSERT_TRUE(pumpUntil(queue, [&] { return got.has_value(); }, [&] { client.pump(); }));
  EXPECT_TRUE(got->ok);
  EXPECT_EQ(hits, 2);
}

// A server that takes the request and never answers, until the test ends.
struct SilentServer {
  LocalServer& local;
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m. The destructor sets it under the lock, so a handler cannot miss the wake-up
  // between testing it and going to sleep.
  bool released = false;
  std::atomic<int> entered{0};
  explicit SilentServer(LocalServer& l) : local(l) {
    local.server.Get("/silent", [this](const httplib::Request&, httplib::Response& rs) {
      // Counted before the wait, so a test can tell that the request has reached the server and is
      // hanging.
      ++entered;
      std::unique_lock lock(m);
      // The 60 s limit is longer than the client's own 30 s timeout, so the server does not end
      // the wait first.
      cv.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
      rs.set_content("late", "text/plain");
    });
    local.server.Get("/quick", [](const httplib::Request&, httplib::Response& rs) { rs.set_content("now", "text/plain"); });
    local.start();
  }
  // Handlers are released before the server is stopped; otherwise stop() could meet one still
  // sitting in its wait.
  ~SilentServer() {
    {
      std::lock_guard lock(m);
      released = true;
    }
    cv.notify_all();
    local.stop();
  }
};

// Named for the sanitizer preset: the close is cut short from another thread than the worker's.
using HttpWorkerThread = HttpClientTest;

TEST_F(HttpWorkerThread, ClosingHandsOutWhatIsAnsweredAndCutsAHangingTransferShort) {
  SilentServer silent(local);
  std::optional<pf::HttpResponse> quick, hanging;
  // Held by pointer so the test can destroy the client at a chosen point and time it, while the
  // server and the captured optionals are still alive.
  auto client = std::make_unique<pf::CurlHttpClient>(queue);
  pf::HttpRequest slow = get(local.base() + "silent");
  slow.totalTimeoutMs = 30000;
  client->send(get(local.base() + "quick"), [&](const pf::HttpResponse& r) { quick = r; });
  client->send(slow, [&](const pf::HttpResponse& r) { hanging = r; });
  // Closing must meet a transfer that is really under way, so wait until the server holds it.
  ASSERT_TRUE(pumpUntil(queue, [&] { return silent.entered > 0; }));

  // finishFor hands out answers without the frame's queue, and gives up at its time.
  EXPECT_FALSE(client->finishFor(50));
  ASSERT_TRUE(quick.has_value());
  EXPECT_EQ(quick->body, "now");
  EXPECT_FALSE(hanging.has_value());
  EXPECT_EQ(client->pending(), 1u);

  // The transfer would wait 30 s; the client goes at once and never answers it.
  const auto t0 = std::chrono::steady_clock::now();
  client.reset();
  // Far below the 30 s timeout, so a destructor that waited for the transfer to end would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  // Anything left in the queue runs now, after the client is gone, and must not deliver the
  // hanging answer.
  queue.drain();
  EXPECT_FALSE(hanging.has_value());
}

TEST(HttpBackoff, ARetryAfterLengthensTheWaitUpToTheCapButNeverShortensIt) {
  pf::HttpRequest r;
  r.backoffMs = 2000;
  r.maxBackoffMs = 60'000;
  // The wait is the larger of backoff and Retry-After, held to the cap: 1000 stays at 2000, 5000
  // is taken as it is, 3,600,000 becomes 60,000. -1 and 0 change nothing, and INT64_MAX must not
  // overflow on the way.
  struct Case {
    int64_t retryAfterMs;
    int64_t want;
  } cases[] = {{-1, 2000}, {0, 2000}, {1000, 2000}, {5000, 5000}, {60'000, 60'000}, {3'600'000, 60'000},
               {INT64_MAX, 60'000}};
  for (const auto& c : cases) {
    pf::HttpResponse resp;
    resp.retryAfterMs = c.retryAfterMs;
    EXPECT_EQ(pf::retryWaitMs(r, resp, 2), c.want) << c.retryAfterMs;
  }
}

TEST(HttpBackoff, DoublesUpToTheCap) {
  pf::HttpRequest r;
  r.backoffMs = 500;
  r.maxBackoffMs = 3000;
  // The number is the attempt about to be made, so 2 waits the plain 500 ms and each later one
  // doubles it. Attempt 5 would come to 4000 and is held at 3000.
  EXPECT_EQ(pf::retryDelayMs(r, 2), 500);
  EXPECT_EQ(pf::retryDelayMs(r, 3), 1000);
  EXPECT_EQ(pf::retryDelayMs(r, 4), 2000);
  EXPECT_EQ(pf::retryDelayMs(r, 5), 3000);
  // 500 doubled 58 times does not fit in 64 bits, so the cap has to apply before the product can
  // overflow.
  EXPECT_EQ(pf::retryDelayMs(r, 60), 3000);
}

TEST(HttpUrl, QueryValuesAreEncodedSoTheyCannotAddKeysOrBreakTheLine) {
  const std::string u = pf::url::withQuery("http://127.0.0.1:8080/api/login",
                                           {{"gameid", "1013"}, {"country", "v&n=1;s;\n"}, {"x", "a b/é"}});
  // The &, =, ; and line break inside "country" are escaped, so the query still has three keys. A
  // space becomes %20, not +, and é is escaped as its two UTF-8 bytes.
  EXPECT_EQ(u, "http://127.0.0.1:8080/api/login?gameid=1013&country=v%26n%3d1%3bs%3b%0a&x=a%20b%2f%c3%a9");
  // Escapes are written with lower-case hex digits but read in upper case too.
  EXPECT_EQ(pf::url::unescape("v%26n%3D1%3Bs%3B%0A"), "v&n=1;s;\n");
  // A base that is not a URL gives an empty string, not a partial link.
  EXPECT_EQ(pf::url::withQuery("not a url", {{"a", "b"}}), "");
}

TEST(HttpUrl, OnlyHttpsAndMarketLinksAreSafe) {
  struct Case {
    const char* link;
    bool safe;
  } cases[] = {
      {"https://play.example.com/store/apps/details?id=a.b", true},
      {"HTTPS://cdn.example.com/i.png", true},
      {"market://details?id=com.example.game", true},
      {"http://cdn.example.com/i.png", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://x.example.com/a b", false},
      {"https://x.example.com/a';rm -rf ~'", false},
      {"market://", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::url::isSafeRemoteLink(c.link), c.safe) << c.link;
}

}  // namespace
