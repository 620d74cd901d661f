#pragma once
// The HTTP seam. Requests run on a worker thread; every answer is handed back to the main
// loop through a MainThreadQueue, so callers never see another thread. Retries with back-off
// are timed on the injectable clock and started from pump(), which the main loop calls each
// frame: a test moves a ManualClock and pumps, no sleeping involved.
#include "platform/scene/MainThreadQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pf {

struct HttpResponse;

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;            // POST only, sent as given
  std::string contentType;     // POST only; empty: none set
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  size_t maxResponseBytes = 1 << 20;  // a longer answer fails the request
  int maxAttempts = 1;                // 1: no retry
  int64_t backoffMs = 1000;           // first retry delay; doubled for each further one
  int64_t maxBackoffMs = 60'000;
  // Which failed answers deserve another attempt; null: retryableHttpFailure. A protocol with
  // its own rule (OTLP retries only 429, 502, 503 and 504) brings it here.
  bool (*retryable)(const HttpResponse&) = nullptr;
};

struct HttpResponse {
  bool ok = false;     // transport succeeded and the status is 2xx
  long status = 0;     // HTTP status; 0 when no answer arrived
  std::string body;
  std::string error;   // why it failed (transport text or "HTTP 503"), empty when ok
  int attempts = 0;
  int64_t retryAfterMs = -1;  // the answer's Retry-After, when it had one (-1: none)
};

using HttpDone = std::function<void(const HttpResponse&)>;

class HttpClient {
public:
  virtual ~HttpClient() = default;
  // done runs on the main loop (from the queue the client was given), exactly once.
  virtual void send(HttpRequest request, HttpDone done) = 0;
  // Main loop, each frame: starts retries whose back-off has run out.
  virtual void pump() {}
  // Requests sent and not yet answered (retries waiting included).
  virtual size_t pending() const = 0;
  // Main loop, at exit: hands out the answers of requests on the wire as they arrive, for at
  // most maxWaitMs of real time (not the game clock, which a headless run may have stopped).
  // Retries still waiting out their back-off are not started. True when nothing was left on
  // the wire. Clients without a worker have nothing to wait for.
  virtual bool finishFor(int64_t maxWaitMs) {
    (void)maxWaitMs;
    return true;
  }
};

// A request, where its answer goes, and the attempts made so far: what every client queues.
struct HttpJob {
  HttpRequest request;
  HttpDone done;
  int attempts = 0;
  int64_t dueMs = 0;
};

// The requests waiting out their back-off, on the main loop: the retry rule every client shares.
class HttpRetryQueue {
public:
  // Counts the attempt that gave `response`. True when the job now waits here for another one
  // (the answer is not final); false when the answer is the job's last.
  bool retryLater(HttpJob& job, HttpResponse& response);
  // The jobs whose back-off has run out, oldest first; they leave the queue.
  std::vector<HttpJob> takeDue();
  size_t size() const { return waiting_.size(); }

private:
  std::vector<HttpJob> waiting_;
};

// libcurl on one worker thread, TLS certificates checked. Not in the browser build. Each client
// has its own worker and queue, so a service whose server hangs holds up only its own requests.
class CurlHttpClient final : public HttpClient {
public:
  explicit CurlHttpClient(MainThreadQueue& mainQueue);
  // Cuts the transfer in progress short (within milliseconds, whatever its timeouts) and drops
  // every request not yet answered: their `done` never runs.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void send(HttpRequest request, HttpDone done) override;
  void pump() override;
  size_t pending() const override;
  bool finishFor(int64_t maxWaitMs) override;
  // Main loop: failed requests parked until their back-off has run out.
  size_t retriesWaiting() const { return retries_.size(); }

  // One blocking transfer on the calling thread.
  static HttpResponse perform(const HttpRequest& request);

private:
  using Job = HttpJob;
  void run();
  void deliver();                                 // main loop: hands out the answers that came
  void finished(Job job, HttpResponse response);  // main loop

  MainThreadQueue& main_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;      // work for the worker, or stop
  std::condition_variable answered_;  // an answer came (finishFor waits on it)
  std::deque<Job> work_;     // guarded by mutex_
  std::deque<std::pair<Job, HttpResponse>> answers_;  // guarded by mutex_: not yet handed out
  bool stop_ = false;        // guarded by mutex_
  std::atomic<bool> cancel_{false};  // read by the transfer in progress
  size_t inFlight_ = 0;      // guarded by mutex_: queued, running, or answered and not handed out
  HttpRetryQueue retries_;  // main loop only: retries not yet due
  std::shared_ptr<bool> alive_;  // main loop only: false once the client is gone
  void* multi_ = nullptr;   // the worker's CURLM; curl_multi_wakeup from the destructor
  std::thread worker_;
};

// The back-off before attempt number `attempt` (2 for the first retry).
int64_t retryDelayMs(const HttpRequest& request, int attempt);
// The wait before the next attempt after `response`: the back-off, or the server's Retry-After
// when that is longer, never past the request's maxBackoffMs.
int64_t retryWaitMs(const HttpRequest& request, const HttpResponse& response, int attempt);
// No answer, a server error or "too many requests": worth another attempt.
bool retryableHttpFailure(const HttpResponse& response);
// The request's own retry rule, or retryableHttpFailure.
bool shouldRetry(const HttpRequest& request, const HttpResponse& response);

// The build's client: libcurl on a worker thread on the desktop, the page's fetch in the
// browser (which has no threads; answers come through the same main-loop queue).
std::unique_ptr<HttpClient> makeHttpClient(MainThreadQueue& mainQueue);

namespace url {

// base with each key=value appended to its query, both URL-encoded. Empty on a bad base.
std::string withQuery(const std::string& base, const std::vector<std::pair<std::string, std::string>>& query);
// Percent-encodes every byte outside the unreserved set.
std::string escape(const std::string& text);
std::string unescape(const std::string& text);
// The scheme, lower-case ("https", "market"); empty when the text is no URL.
std::string scheme(const std::string& text);
// Remote links are used only when they are https or market links.
bool isSafeRemoteLink(const std::string& text);

}  // namespace url

}  // namespace pf
