/*
 * Runs HTTP requests through libcurl on one worker thread and hands the answers back on the main
 * loop. send() queues a job, run() takes it and calls perform(), and finished() then runs from the
 * main queue, where it either parks the job for a retry or calls its callback. pump() moves parked
 * jobs whose delay has run out back to the worker's queue. The mutex covers the work queue, the
 * stop flag and the in-flight count, while the retry queue and the alive flag's value belong to
 * the main loop. The url helpers wrap libcurl's parser and escaping.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace pf {

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
// A function-local static is initialised once even when several threads arrive together, so any
// entry point may call this first.
void ensureCurl() { static CurlGlobal once; }

struct Sink {
  std::string* body;
  size_t cap;
  bool overflow = false;
};

size_t writeBody(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t len = size * n;
  // Checked before appending, so the body never exceeds the cap: with a cap of 10 and 8 bytes
  // held, a chunk of 4 is refused whole.
  if (sink->body->size() + len > sink->cap) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, len);
  return len;
}

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient(MainThreadQueue& mainQueue) {
  return std::make_unique<CurlHttpClient>(mainQueue);
}

HttpResponse CurlHttpClient::perform(const HttpRequest& request) {
  ensureCurl();
  HttpResponse out;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    out.error = "curl init failed";
    return out;
  }
  CURL* h = curl.get();
  Sink sink{&out.body, request.maxResponseBytes};
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // Redirects are not followed, as libcurl leaves that off by default, so a 3xx answer comes back
  // with ok false.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Transfers run off the main thread, where libcurl's signal-based timeouts must not be used.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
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
    // The explicit size lets a body with zero bytes go out whole. libcurl does not copy
    // POSTFIELDS, so the request must stay unchanged until the transfer ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
    if (!request.contentType.empty())
      headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
  }
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);

  const CURLcode rc = curl_easy_perform(h);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) {
    // Drops a partial body. The overflow flag is tested first because libcurl itself would only
    // report a failed write.
    out.body.clear();
    out.error = sink.overflow ? "response larger than " + std::to_string(request.maxResponseBytes) + " bytes"
                              : (errbuf[0] ? std::string(errbuf) : curl_easy_strerror(rc));
    return out;
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
  // An HTTP error keeps its body: a 404 gives ok false, error "HTTP 404" and whatever the server
  // sent.
  out.ok = out.status >= 200 && out.status < 300;
  if (!out.ok) out.error = "HTTP " + std::to_string(out.status);
  return out;
}

CurlHttpClient::CurlHttpClient(MainThreadQueue& mainQueue) : main_(mainQueue), alive_(std::make_shared<bool>(true)) {
  ensureCurl();
  // Started last, once the members that run() uses are initialised.
  worker_ = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() {
  *alive_ = false;  // answers still queued on the main loop are dropped
  {
    // stop_ is set under the lock so the worker cannot miss it between testing its condition and
    // going to sleep. join() then waits for a transfer in progress.
    std::lock_guard lock(mutex_);
    stop_ = true;
    work_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void CurlHttpClient::send(HttpRequest request, HttpDone done) {
  Job job{std::move(request), std::move(done), 0, 0};
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(job));
    ++inFlight_;
  }
  wake_.notify_one();
}

void CurlHttpClient::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !work_.empty(); });
      // Stopping wins over queued work, so no further job starts.
      if (stop_) return;
      job = std::move(work_.front());
      work_.pop_front();
    }
    // Runs without the lock, so send() and pending() do not wait for a transfer.
    HttpResponse response = perform(job.request);
    // This copy keeps the flag readable after the client is destroyed; the worker copies only the
    // pointer and leaves the value to the main loop.
    auto alive = alive_;
    // The job moves into the main-loop action; the client is only touched there while alive.
    auto shared = std::make_shared<std::pair<Job, HttpResponse>>(std::move(job), std::move(response));
    main_.enqueue([this, alive, shared] {
      if (*alive) finished(std::move(shared->first), std::move(shared->second));
    });
  }
}

void CurlHttpClient::finished(Job job, HttpResponse response) {
  {
    std::lock_guard lock(mutex_);
    // Leaves the in-flight count before it may join the retry queue, so pending() does not count a
    // job twice.
    --inFlight_;
  }
  if (retries_.retryLater(job, response)) return;
  // Called without the lock held, so the callback may call send() on this client.
  if (job.done) job.done(response);
}

void CurlHttpClient::pump() {
  std::vector<Job> due = retries_.takeDue();
  if (due.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& j : due) {
      work_.push_back(std::move(j));
      // Counted again here, because finished() took the job off the count when its last attempt
      // ended.
      ++inFlight_;
    }
  }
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
    // Key and value are escaped beforehand, so an "&" or "=" inside them cannot split the pair. A
    // base ending in "?x=1" with key a and value "b c" ends in "?x=1&a=b%20c".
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
  // Built with the reported length because "%00" decodes to a zero byte, which would cut a C
  // string short.
  std::string s(d, static_cast<size_t>(len));
  curl_free(d);
  return s;
}

std::string scheme(const std::string& text) {
  ensureCurl();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  // The flag admits schemes libcurl cannot transfer, such as "market". Text without a scheme fails
  // to parse and gives an empty result.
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
