#pragma once
// pf::HttpClient in the browser: each attempt is one fetch. The browser answers on the main
// thread between frames; the answer is passed through the main-loop queue like the desktop
// worker's, so callers see the same order and the same retry rules (timed on pf::clock()).
#include "platform/net/HttpClient.h"

#include <memory>
#include <vector>

namespace pf::web {

class WebHttpClient final : public HttpClient {
public:
  explicit WebHttpClient(MainThreadQueue& mainQueue);
  ~WebHttpClient() override;  // answers still on their way are dropped
  WebHttpClient(const WebHttpClient&) = delete;
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  void send(HttpRequest request, HttpDone done) override;
  void pump() override;
  size_t pending() const override { return inFlight_ + retries_.size(); }

private:
  using Job = HttpJob;
  void start(Job job);
  void finished(Job job, HttpResponse response);

  MainThreadQueue& main_;
  size_t inFlight_ = 0;
  HttpRetryQueue retries_;
  std::shared_ptr<bool> alive_;
};

}  // namespace pf::web
