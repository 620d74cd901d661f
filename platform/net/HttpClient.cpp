/*
 * Sends HTTP requests through libcurl, one at a time per client, and builds and takes apart URLs.
 * send() queues a job for the worker, which runs it through transfer() and puts the answer in a
 * second queue; deliver() empties that on the main loop, and finished() either parks the job for a
 * retry or calls its done. pump() moves parked jobs that are due back to the work queue. One mutex
 * guards both queues, the stop flag and the in-flight count, while the retry queue belongs to the
 * main loop.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

namespace pf {

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
// A static local is initialised once even when threads race for it, so curl_global_init runs a
// single time, before the first use of curl here.
void ensureCurl() { static CurlGlobal once; }

struct Sink {
  std::string* body;
  size_t cap;
  bool overflow = false;
};

size_t writeBody(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t len = size * n;
  // A body of exactly cap bytes still passes: with the default 1048576 and 1048000 bytes held, 576
  // more fit and 577 do not.
  if (sink->body->size() + len > sink->cap) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, len);
  return len;
}

// One transfer driven through `multi`, so that another thread can cut it short: it sets
// `cancel` and wakes the multi handle's poll (curl_multi_wakeup).
HttpResponse transfer(const HttpRequest& request, CURLM* multi, const std::atomic<bool>* cancel) {
  ensureCurl();
  HttpResponse out;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl || !multi) {
    out.error = "curl init failed";
    return out;
  }
  CURL* h = curl.get();
  Sink sink{&out.body, request.maxResponseBytes};
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // One connection per request, closed after it, as with a handle of its own: the worker's
  // multi handle would otherwise keep idle connections open to every server it talked to.
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_slist* headers = nullptr;
  for (const auto& [k, v] : request.headers) headers = curl_slist_append(headers, (k + ": " + v).c_str());
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The explicit size sends a body containing zero bytes whole. curl does not copy POSTFIELDS,
    // so the request must outlive the transfer.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
    if (!request.contentType.empty())
      headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
  }
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);

  // Stays the result when the handle cannot be added or the loop breaks before curl reports the
  // transfer as done.
  CURLcode rc = CURLE_FAILED_INIT;
  bool cancelled = false;
  if (curl_multi_add_handle(multi, h) == CURLM_OK) {
    int running = 1;
    while (running > 0) {
      if (cancel && cancel->load()) {
        cancelled = true;
        break;
      }
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      // Sleeps until there is socket activity, a wakeup or one second has passed, then goes back
      // to the cancel check.
      if (running > 0 && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) rc = msg->data.result;
    // The handle leaves multi before the header list it points to is freed and before its own
    // cleanup on return.
    curl_multi_remove_handle(multi, h);
  }
  curl_slist_free_all(headers);
  if (cancelled) {
    out.body.clear();
    out.error = "cancelled: the client is closing";
    return out;
  }
  if (rc != CURLE_OK) {
    // A partial body is dropped, and status is still 0 here, which the default retry rule takes as
    // no answer.
    out.body.clear();
    out.error = sink.overflow ? "response larger than " + std::to_string(request.maxResponseBytes) + " bytes"
                              : (errbuf[0] ? std::string(errbuf) : curl_easy_strerror(rc));
    return out;
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
  curl_off_t retryAfterSec = 0;  // libcurl reads both forms (seconds, HTTP date); 0: none
  // A Retry-After of 120 becomes 120000 ms; a value too large to multiply by 1000 becomes
  // INT64_MAX instead of overflowing.
  if (curl_easy_getinfo(h, CURLINFO_RETRY_AFTER, &retryAfterSec) == CURLE_OK && retryAfterSec > 0)
    out.retryAfterMs = retryAfterSec < INT64_MAX / 1000 ? static_cast<int64_t>(retryAfterSec) * 1000 : INT64_MAX;
  out.ok = out.status >= 200 && out.status < 300;
  if (!out.ok) out.error = "HTTP " + std::to_string(out.status);
  return out;
}

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient(MainThreadQueue& mainQueue) {
  return std::make_unique<CurlHttpClient>(mainQueue);
}

// Works on a multi handle of its own with no cancel flag, so it shares no state with a worker and
// runs until the transfer completes, fails or times out. A failure is returned without a retry.
HttpResponse CurlHttpClient::perform(const HttpRequest& request) {
  ensureCurl();
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
  return transfer(request, multi.get(), nullptr);
}

CurlHttpClient::CurlHttpClient(MainThreadQueue& mainQueue) : main_(mainQueue), alive_(std::make_shared<bool>(true)) {
  ensureCurl();
  multi_ = curl_multi_init();
  // Started last, because run() uses multi_ and the queues straight away.
  worker_ = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() {
  *alive_ = false;  // answers still queued on the main loop are dropped
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    work_.clear();
  }
  // Set before the wakeup, so the check after the interrupted poll sees it. A wakeup sent while no
  // poll is running makes the next one return at once.
  cancel_ = true;
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  wake_.notify_all();
  // The worker must have left transfer() before multi_ is freed.
  worker_.join();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::send(HttpRequest request, HttpDone done) {
  Job job{std::move(request), std::move(done), 0, 0};
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(job));
    // Counted under the same lock as the push, so the worker cannot answer a job that is not yet
    // counted.
    ++inFlight_;
  }
  wake_.notify_one();
}

void CurlHttpClient::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // The predicate catches work queued while the worker was busy with a transfer, when the
      // notification found nobody waiting.
      wake_.wait(lock, [&] { return stop_ || !work_.empty(); });
      if (stop_) return;
      job = std::move(work_.front());
      work_.pop_front();
    }
    HttpResponse response = transfer(job.request, static_cast<CURLM*>(multi_), &cancel_);
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      answers_.emplace_back(std::move(job), std::move(response));
    }
    answered_.notify_all();
    // The lambda keeps its own reference to the flag, so it can still read it after the client is
    // gone.
    auto alive = alive_;
    // The client is only touched on the main loop while it is alive.
    main_.enqueue([this, alive] {
      if (*alive) deliver();
    });
  }
}

void CurlHttpClient::deliver() {
  std::deque<std::pair<Job, HttpResponse>> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock lets the callbacks run without it, so a done may call send() without
    // deadlock. If finishFor() has already handed the answers out, the deliver() still queued
    // finds an empty list.
    ready.swap(answers_);
  }
  for (auto& [job, response] : ready) finished(std::move(job), std::move(response));
}

void CurlHttpClient::finished(Job job, HttpResponse response) {
  {
    std::lock_guard lock(mutex_);
    // Lowered before the callback, so a done that asks pending() no longer counts its own request.
    // A parked retry moves from this count to retries_.size(), and pump() moves it back.
    --inFlight_;
  }
  if (retries_.retryLater(job, response)) return;
  if (job.done) job.done(response);
}

bool CurlHttpClient::finishFor(int64_t maxWaitMs) {
  // One deadline covers the whole loop, however many answers come. A negative wait counts as zero:
  // answers already there are handed out, then the result says whether anything is still in
  // flight.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(0, maxWaitMs));
  for (;;) {
    deliver();  // an answer's `done` may send again; that request is waited for too
    std::unique_lock lock(mutex_);
    if (inFlight_ == 0) return true;
    if (!answered_.wait_until(lock, deadline, [&] { return !answers_.empty(); })) return false;
  }
}

void CurlHttpClient::pump() {
  std::vector<Job> due = retries_.takeDue();
  if (due.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& j : due) {
      work_.push_back(std::move(j));
      ++inFlight_;
    }
  }
  // One notification is enough for several jobs, since the single worker looks at work_ again
  // before it sleeps.
  wake_.notify_one();
}

size_t CurlHttpClient::pending() const {
  std::lock_guard lock(mutex_);
  return inFlight_ + retries_.size();
}

namespace url {

std::string withQuery(const std::string& base, const std::vector<std::pair<std::string, std::string>>& query) {
  ensureCurl();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return {};
  for (const auto& [k, v] : query) {
    // Escaping each half first keeps an & or = inside a value from splitting the pair: a base
    // ending in ?x=1 with q set to a&b ends in ?x=1&q=a%26b.
    const std::string part = escape(k) + "=" + escape(v);
    if (curl_url_set(u.get(), CURLUPART_QUERY, part.c_str(), CURLU_APPENDQUERY) != CURLUE_OK) return {};
  }
  char* out = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &out, 0) != CURLUE_OK) return {};
  std::string s(out);
  curl_free(out);
  return s;
}

std::string escape(const std::string& text) {
  ensureCurl();
  char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!e) return {};
  std::string s(e);
  curl_free(e);
  return s;
}

std::string unescape(const std::string& text) {
  ensureCurl();
  int len = 0;
  char* d = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &len);
  if (!d) return {};
  // Built with curl's length, so a decoded %00 does not cut the text short.
  std::string s(d, static_cast<size_t>(len));
  curl_free(d);
  return s;
}

std::string scheme(const std::string& text) {
  ensureCurl();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  // The flag lets schemes curl has no support for, such as market, parse instead of failing.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return {};
  char* s = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &s, 0) != CURLUE_OK) return {};
  std::string out(s);
  curl_free(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace url

}  // namespace pf
