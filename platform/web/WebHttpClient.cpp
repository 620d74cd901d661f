/*
 * Sends HTTP jobs as browser fetches and builds and takes apart URLs with the page's URL class. A
 * job enters start from send or pump; its answer goes from the fetch callback through the main
 * queue to finished, which either leaves it to the retry queue or calls done. Jobs waiting for a
 * retry go out again only when pump is called.
 */
#include "platform/web/WebHttpClient.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/web/WebFetch.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pf {

std::unique_ptr<HttpClient> makeHttpClient(MainThreadQueue& mainQueue) {
  return std::make_unique<web::WebHttpClient>(mainQueue);
}

namespace web {

// Only a reference to the queue is kept, so the queue must outlive the client.
WebHttpClient::WebHttpClient(MainThreadQueue& mainQueue) : main_(mainQueue), alive_(std::make_shared<bool>(true)) {}

// Callbacks hold their own share of this flag, so they can still read it after the client is gone
// and return before touching a member.
WebHttpClient::~WebHttpClient() { *alive_ = false; }

void WebHttpClient::send(HttpRequest request, HttpDone done) { start(Job{std::move(request), std::move(done), 0, 0}); }

void WebHttpClient::start(Job job) {
  ++inFlight_;
  FetchRequest f;
  f.method = job.request.method;
  f.url = job.request.url;
  f.headers = job.request.headers;
  if (job.request.method == "POST") {
    f.body = job.request.body;
    f.contentType = job.request.contentType;
  }
  // A negative timeout becomes 0, which leaves the limit to the browser; without the clamp the
  // unsigned cast would turn -1 into a huge value.
  f.timeoutMs = static_cast<unsigned long>(std::max(0L, job.request.totalTimeoutMs));
  // The job is shared because both the fetch callback and the queued step need it, and
  // std::function requires copyable captures.
  auto shared = std::make_shared<Job>(std::move(job));
  auto alive = alive_;
  fetchAsync(f, [this, alive, shared](const FetchResponse& r) {
    if (!*alive) return;
    HttpResponse out;
    out.status = r.status;
    if (r.status == 0) {
      out.error = "no answer (network error, timeout or refused by the browser)";
    } else if (r.body.size() > shared->request.maxResponseBytes) {
      // Size is checked once the whole body has arrived and before the status is judged, so an
      // oversized 404 also reports status 0 and the size error.
      out.status = 0;
      out.error = "response larger than " + std::to_string(shared->request.maxResponseBytes) + " bytes";
    } else {
      out.ok = r.status >= 200 && r.status < 300;
      if (out.ok) out.body = r.body;
      else out.error = "HTTP " + std::to_string(r.status);
    }
    // Through the queue, as the desktop worker's answers: handled where the frame drains it.
    main_.enqueue([this, alive, shared, out = std::move(out)]() mutable {
      // Checked a second time because the client may be destroyed between the answer and the
      // draining of the queue.
      if (*alive) finished(std::move(*shared), std::move(out));
    });
  });
}

void WebHttpClient::finished(Job job, HttpResponse response) {
  // The count drops before done runs, so pending() read inside done no longer includes this job.
  --inFlight_;
  if (retries_.retryLater(job, response)) return;
  if (job.done) job.done(response);
}

void WebHttpClient::pump() {
  std::vector<Job> due = retries_.takeDue();
  for (Job& j : due) start(std::move(j));
}

}  // namespace web

// URLs through the browser's own parser (the WHATWG URL class), as libcurl's on the desktop.
namespace {

EM_JS(char*, stampede_url_with_query, (const char* base, const char* query), {
  try {
    const u = new URL(UTF8ToString(base));
    const q = UTF8ToString(query);
    // search includes its leading "?", so a base ending in ?a=1 with query b=2 becomes ?a=1&b=2.
    // An empty query leaves the base's own untouched.
    if (q.length) u.search = (u.search.length > 1 ? u.search.substring(1) + "&" : "") + q;
    const out = u.href;
    const n = lengthBytesUTF8(out) + 1;
    const p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
  } catch (e) {
    // The URL constructor throws on text it cannot parse, such as a relative path; the null turns
    // into an empty string in takeJsString.
    return 0;
  }
});

EM_JS(char*, stampede_url_scheme, (const char* text), {
  try {
    const s = new URL(UTF8ToString(text)).protocol.slice(0, -1);
    const n = lengthBytesUTF8(s) + 1;
    const p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  } catch (e) {
    return 0;
  }
});

// Takes ownership of a buffer the JavaScript side got from _malloc, and frees it after copying.
std::string takeJsString(char* p) {
  if (!p) return {};
  std::string s(p);
  std::free(p);
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

namespace url {

std::string withQuery(const std::string& base, const std::vector<std::pair<std::string, std::string>>& query) {
  std::string q;
  for (const auto& [k, v] : query) {
    if (!q.empty()) q += '&';
    q += escape(k) + "=" + escape(v);
  }
  // The desktop's URL parser writes the query's escapes in lower case; the same text here.
  for (size_t i = 0; i + 2 < q.size(); ++i)
    if (q[i] == '%') {
      // escape writes "%" only in front of two hex digits, so each one found here starts an
      // escape: "%2F" becomes "%2f".
      q[i + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(q[i + 1])));
      q[i + 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(q[i + 2])));
    }
  return takeJsString(stampede_url_with_query(base.c_str(), q.c_str()));
}

// The same set as libcurl's escape: everything but ALPHA, DIGIT and "-._~".
std::string escape(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The unsigned type keeps both table indexes within 0 to 15 for bytes above 127; a space (0x20)
  // gives "%20".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied as it stands: "%41" gives 4 * 16 + 1 = 65,
    // "A", while "%4" and "%zz" stay unchanged. "+" is not turned into a space.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string scheme(const std::string& text) {
  std::string s = takeJsString(stampede_url_scheme(text.c_str()));
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace url

}  // namespace pf
