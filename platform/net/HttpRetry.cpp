/*
 * Decides whether a failed attempt is repeated and when. retryLater() counts the attempt, asks
 * shouldRetry() and parks the job with a due time from retryWaitMs(); takeDue() later gives back
 * the jobs whose time has come.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <algorithm>

// The retry rules every HTTP client shares (the desktop's libcurl one and the browser's fetch).
namespace pf {

bool retryableHttpFailure(const HttpResponse& r) { return r.status == 0 || r.status >= 500 || r.status == 429; }

bool shouldRetry(const HttpRequest& request, const HttpResponse& response) {
  return request.retryable ? request.retryable(response) : retryableHttpFailure(response);
}

int64_t retryDelayMs(const HttpRequest& request, int attempt) {
  int64_t d = std::max<int64_t>(0, request.backoffMs);
  // With backoffMs 1000 and maxBackoffMs 60000, attempts 2, 3 and 4 wait 1000, 2000 and 4000 ms;
  // attempt 8 reaches 64000 and is cut to 60000.
  for (int i = 2; i < attempt && d < request.maxBackoffMs; ++i) d *= 2;
  return std::min(d, request.maxBackoffMs);
}

int64_t retryWaitMs(const HttpRequest& request, const HttpResponse& response, int attempt) {
  const int64_t backoff = retryDelayMs(request, attempt);
  // A missing Retry-After is -1 and so falls back to the back-off.
  if (response.retryAfterMs <= backoff) return backoff;
  return std::min(response.retryAfterMs, std::max(backoff, request.maxBackoffMs));
}

bool HttpRetryQueue::retryLater(HttpJob& job, HttpResponse& response) {
  job.attempts += 1;
  response.attempts = job.attempts;
  // With maxAttempts 3, the first two failures can park the job and the third is final. On false
  // the job has not been moved from, so the caller can still run its done.
  if (response.ok || !shouldRetry(job.request, response) || job.attempts >= job.request.maxAttempts) return false;
  job.dueMs = clock().nowMs() + retryWaitMs(job.request, response, job.attempts + 1);
  log::info("http: {} failed ({}), retry {} in {} ms", job.request.method, response.error, job.attempts + 1,
            job.dueMs - clock().nowMs());
  waiting_.push_back(std::move(job));
  return true;
}

std::vector<HttpJob> HttpRetryQueue::takeDue() {
  const int64_t now = clock().nowMs();
  std::vector<HttpJob> due;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->dueMs <= now) {
      due.push_back(std::move(*it));
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
  return due;
}

}  // namespace pf
