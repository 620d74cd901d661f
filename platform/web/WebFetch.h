#pragma once
// HTTP in the browser: the page's fetch, asynchronous, its answer delivered on the main
// thread between frames. pf::HttpClient in the browser (WebHttpClient) is built on it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pf::web {

struct FetchRequest {
  std::string method = "GET";
  std::string url;
  std::string body;         // sent for POST/PUT
  std::string contentType;  // header for the body, when not empty
  std::vector<std::pair<std::string, std::string>> headers;
  unsigned long timeoutMs = 0;  // 0: the browser's own limit
};

struct FetchResponse {
  int status = 0;  // 0: no answer (network error, refused by the browser)
  std::string body;
};

// Returns at once; done runs later on the main thread, exactly once.
void fetchAsync(const FetchRequest& request, std::function<void(const FetchResponse&)> done);

}  // namespace pf::web
