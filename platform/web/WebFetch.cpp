/*
 * Runs one browser fetch per call and turns success and failure alike into a FetchResponse. A
 * heap-allocated Pending travels from fetchAsync to finish through userData.
 */
#include "platform/web/WebFetch.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

namespace pf::web {

namespace {

// Owns the bytes that the fetch attributes point into, so it has to live until finish.
struct Pending {
  std::function<void(const FetchResponse&)> done;
  std::string body;
  std::vector<std::string> headerText;  // name, value, name, value...
  std::vector<const char*> headers;     // into headerText, null-terminated
};

void finish(emscripten_fetch_t* f) {
  // Takes back the ownership released in fetchAsync; Pending is freed on return, after done has
  // run.
  std::unique_ptr<Pending> p(static_cast<Pending*>(f->userData));
  FetchResponse r;
  r.status = f->status;
  if (f->data && f->numBytes > 0) r.body.assign(f->data, static_cast<size_t>(f->numBytes));
  // Closing releases the fetch and its data, so status and body are copied out before.
  emscripten_fetch_close(f);
  if (p->done) p->done(r);
}

}  // namespace

void fetchAsync(const FetchRequest& request, std::function<void(const FetchResponse&)> done) {
  auto p = std::make_unique<Pending>();
  p->done = std::move(done);
  p->body = request.body;
  for (const auto& [k, v] : request.headers) {
    p->headerText.push_back(k);
    p->headerText.push_back(v);
  }
  if (!request.contentType.empty()) {
    p->headerText.push_back("Content-Type");
    p->headerText.push_back(request.contentType);
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  // The init call zeroed attr, so leaving the last byte untouched keeps the method
  // null-terminated.
  std::strncpy(attr.requestMethod, request.method.c_str(), sizeof(attr.requestMethod) - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = finish;
  attr.onerror = finish;
  attr.timeoutMSecs = request.timeoutMs;
  if (!p->body.empty()) {
    attr.requestData = p->body.data();
    attr.requestDataSize = p->body.size();
  }
  if (!p->headerText.empty()) {
    // Pointers are taken only once headerText is complete: a later push_back could move the
    // strings and leave them dangling.
    for (const std::string& t : p->headerText) p->headers.push_back(t.c_str());
    p->headers.push_back(nullptr);
    attr.requestHeaders = p->headers.data();
  }
  attr.userData = p.release();
  emscripten_fetch(&attr, request.url.c_str());
}

}  // namespace pf::web
