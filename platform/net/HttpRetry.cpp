#include "platform/net/HttpClient.h"

#include <algorithm>

// The retry rules every HTTP client shares (the desktop's libcurl one and the browser's fetch).
namespace pf {

bool retryableHttpFailure(const HttpResponse& r) { return r.status == 0 || r.status >= 500 || r.status == 429; }

int64_t retryDelayMs(const HttpRequest& request, int attempt) {
  int64_t d = std::max<int64_t>(0, request.backoffMs);
  for (int i = 2; i < attempt && d < request.maxBackoffMs; ++i) d *= 2;
  return std::min(d, request.maxBackoffMs);
}

}  // namespace pf
