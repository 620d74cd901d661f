#pragma once
// Builds the service side of the first scene in start-up order and owns what is not a scene
// object (the HTTP clients, the backend client, the analytics file and exporter). Destroy it
// before the scene. Game code is reached only through the hooks it leaves for the app.
// The backend log and the OTLP exporter each have an HTTP client (worker and queue) of their
// own, apart from the one for everything else (remote configuration, pictures): a server that
// hangs delays only its own requests. Closing is bounded: the destructor hands out the answers
// that come within kCloseWaitMs, sends what OTLP still has queued as far as that time allows,
// then cuts every transfer short; what is unanswered stays in log.dat / otlp-pending.jsonl.
#include "services/RemoteConfigFetch.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pf {
class Scene;
class HttpClient;
}  // namespace pf
class ApiManager;
class AnalyticsFile;
class OtlpLogExporter;

struct ServicesOptions {
  std::filesystem::path dataDir;   // keep file, analytics file, picture cache
  std::string backendAddress;      // empty: events are kept on disk, nothing is sent
  std::string otlpLogsUrl;         // empty: no export
  RemoteConfigSource remoteConfig;
  bool repeatableIds = false;      // headless runs: identifiers from the seeded generator
};

class ServicesRoot {
public:
  static constexpr int64_t kCloseWaitMs = 1000;  // real time, whatever the servers do

  ServicesRoot(pf::Scene& scene, const ServicesOptions& options);
  ~ServicesRoot();
  ServicesRoot(const ServicesRoot&) = delete;
  ServicesRoot& operator=(const ServicesRoot&) = delete;

  pf::HttpClient& http() { return *http_; }
  pf::HttpClient& backendHttp() { return *backendHttp_; }
  pf::HttpClient& otlpHttp() { return *otlpHttp_; }

private:
  void closeWithin(int64_t maxWaitMs);
  std::unique_ptr<pf::HttpClient> http_;
  std::unique_ptr<pf::HttpClient> backendHttp_;
  std::unique_ptr<pf::HttpClient> otlpHttp_;
  std::unique_ptr<ApiManager> api_;
  std::unique_ptr<AnalyticsFile> file_;
  std::unique_ptr<OtlpLogExporter> exporter_;
};
