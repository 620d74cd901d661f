#pragma once
// Builds the service side of the first scene in start-up order and owns what is not a scene
// object (the HTTP client, the backend client, the analytics file and exporter). Destroy it
// before the scene. Game code is reached only through the hooks it leaves for the app.
#include "services/RemoteConfigFetch.h"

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
  ServicesRoot(pf::Scene& scene, const ServicesOptions& options);
  ~ServicesRoot();
  ServicesRoot(const ServicesRoot&) = delete;
  ServicesRoot& operator=(const ServicesRoot&) = delete;

  pf::HttpClient& http() { return *http_; }

private:
  std::unique_ptr<pf::HttpClient> http_;
  std::unique_ptr<ApiManager> api_;
  std::unique_ptr<AnalyticsFile> file_;
  std::unique_ptr<OtlpLogExporter> exporter_;
};
