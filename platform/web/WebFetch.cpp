#include "platform/web/WebFetch.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

namespace pf::web {

namespace {

struct Pending {
  std::function<void(const FetchResponse&)> done;
  std::string body;
  std::string contentType;
  const char* headers[3] = {nullptr, nullptr, nullptr};
};

void finish(emscripten_fetch_t* f) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(f->userData));
  FetchResponse r;
  r.status = f->status;
  if (f->data && f->numBytes > 0) r.body.assign(f->data, static_cast<size_t>(f->numBytes));
  emscripten_fetch_close(f);
  if (p->done) p->done(r);
}

}  // namespace

void fetchAsync(const FetchRequest& request, std::function<void(const FetchResponse&)> done) {
  auto p = std::make_unique<Pending>();
  p->done = std::move(done);
  p->body = request.body;
  p->contentType = request.contentType;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, request.method.c_str(), sizeof(attr.requestMethod) - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = finish;
  attr.onerror = finish;
  if (!p->body.empty()) {
    attr.requestData = p->body.data();
    attr.requestDataSize = p->body.size();
  }
  if (!p->contentType.empty()) {
    p->headers[0] = "Content-Type";
    p->headers[1] = p->contentType.c_str();
    attr.requestHeaders = p->headers;
  }
  attr.userData = p.release();
  emscripten_fetch(&attr, request.url.c_str());
}

}  // namespace pf::web
