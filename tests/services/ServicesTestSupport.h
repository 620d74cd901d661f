#pragma once
// A services world for one test: memory store, manual clock, temporary data folder, the real
// HTTP client and its main-thread queue, and the settings restored afterwards.
#include "LocalServer.h"
#include "platform/StoreTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "services/ApiManager.h"
#include "services/LogEventApi.h"
#include "services/ServiceSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace svctest {

// Game time in whole 0.1 s frames, the clock moved with them.
inline void playFrames(pf::Scene& scene, pf::ManualClock& clock, float seconds) {
  const int frames = static_cast<int>(seconds * 10.0f + 0.5f);
  for (int i = 0; i < frames; ++i) {
    clock.advance(100);
    scene.frame(0.1f);
  }
}

// Empty frames until done() holds (network answers arrive between them), for up to 20 s.
inline bool frameUntil(pf::Scene& scene, const std::function<bool()>& done) {
  for (int i = 0; i < 20000 && !done(); ++i) {
    scene.frame(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

struct ServicesWorld : ::testing::Test {
  pf::MemoryStore memStore;
  pf::ManualClock clock{1'700'000'000'000};
  storetest::TempDir dir;
  pf::MainThreadQueue queue;
  std::unique_ptr<pf::CurlHttpClient> http;
  std::unique_ptr<ApiManager> api;
  ServiceSettings savedSettings;

  void SetUp() override {
    savedSettings = serviceSettings();
    pf::setStore(&memStore);
    pf::setClock(&clock);
    serviceSettings().dataDir = dir.path();
    serviceSettings().countryCode = [] { return std::string("vn"); };
    serviceSettings().deviceId = [] { return std::string("device-1"); };
    serviceSettings().advertisingId = [] { return std::string(); };
    http = std::make_unique<pf::CurlHttpClient>(queue);
    api = std::make_unique<ApiManager>(*http);
    LogEventApi::resetForNextLaunch();
  }
  void TearDown() override {
    LogEventApi::resetForNextLaunch();
    api.reset();
    http.reset();
    serviceSettings() = savedSettings;
    pf::setClock(nullptr);
    pf::setStore(nullptr);
  }
  // Runs the main loop until every request has been answered (retries included).
  void settle() {
    ASSERT_TRUE(testsupport::pumpUntil(queue, [&] { return http->pending() == 0 && queue.size() == 0; },
                                       [&] {
                                         clock.advance(1000);
                                         http->pump();
                                       }));
  }
};

}  // namespace svctest
