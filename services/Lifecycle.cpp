/*
 * Counts launches, schedules the backend login and the resend of kept events, runs the per-frame
 * service pump, caches pictures on disk and passes native plug-in messages to the ad hooks. Both
 * components keep one live instance: a later duplicate destroys its own object in awake. Native
 * messages are queued through the dispatcher and reach the bridge's methods on the main loop. The
 * hooks are static and may be unset, so each is tested before it is called.
 */
#include "services/Lifecycle.h"

#include "platform/core/Log.h"
#include "platform/native/NativePlugin.h"
#include "platform/net/HttpClient.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Sequence.h"
#include "platform/store/KeyValueStore.h"
#include "progression/GameRes.h"
#include "progression/StoreKeys.h"
#include "services/ApiManager.h"
#include "services/LogEventApi.h"
#include "services/ServiceSettings.h"
#include "services/Sha256.h"
#include "services/VessaMainThreadDispatcher.h"

#include <filesystem>
#include <fstream>

// ---- SDKManager ----

void SDKManager::awake() {
  // Returning here keeps a duplicate from counting the same launch a second time.
  if (!pf::claimInstance(Instance, this)) {
    scene().destroy(gameObject());
    return;
  }
  const int n = pf::store().getInt(StoreKeys::mem_gl_count_play, 0);
  // The count stops at INT32_MAX, since adding one there would overflow a signed int: 41 becomes
  // 42, but 2147483647 stays as it is.
  globalCountPlay = n < INT32_MAX ? n + 1 : n;
  pf::store().setInt(StoreKeys::mem_gl_count_play, globalCountPlay);
}

namespace {
// The waits add up: login is logged 3 seconds after the sequence starts and the kept events are
// pushed at about 8 seconds.
pf::Sequence loginSequence() {
  co_await pf::waitSeconds(3.0f);
  LogEventApi::Instance().logLogin();
  co_await pf::waitSeconds(5.0f);
  LogEventApi::Instance().pushMemLog();
}
}  // namespace

void SDKManager::start() {
  startSequence(loginSequence());
  changeFrameRate();
}

void SDKManager::changeFrameRate() {
  const int fps = pf::store().getInt(StoreKeys::cf_PFS_And_High, 40);
  pf::log::info("mysdk: Android set pfs={}", fps);
  if (setTargetFrameRate) setTargetFrameRate(fps);
}

void SDKManager::update() {
  // Play time grows only while timeStartGame is above zero, so frames outside a started level add
  // nothing.
  if (GameRes::timeStartGame > 0) GameRes::duarationPlayLv += time().deltaTime;
  if (pumpServices) pumpServices();
}

void SDKManager::onDestroy() { pf::releaseInstance(Instance, this); }

std::string SDKManager::imageCachePath(const std::string& url) {
  const auto& dir = serviceSettings().dataDir;
  // An empty result means there is no data folder; callers must test for it before using the path.
  if (dir.empty()) return {};
  return (dir / ("image_" + svc::sha256Hex(url) + ".dat")).string();
}

std::string SDKManager::cachedPictureSprite(const std::string& url) {
  return std::string(pf::kCachedPicturePrefix) + imageCachePath(url);
}

void SDKManager::DownloadImageWithCB(const std::string& url, std::function<void(const std::string& id)> cb) {
  pf::log::info("mysdk: cbDownloadImageWithCB={}", url);
  if (!pf::url::isSafeRemoteLink(url) || pf::url::scheme(url) != "https") {
    pf::log::info("mysdk: picture address refused (https only)");
    return;
  }
  const std::string id = svc::sha256Hex(url);
  // On a cache hit cb runs before this function returns, so a caller must have its state ready
  // before calling.
  if (const std::string cached = imageCachePath(url); !cached.empty() && std::filesystem::is_regular_file(cached)) {
    if (cb) cb(id);
    return;
  }
  pf::HttpClient* client = pictureClient ? pictureClient : ApiManager::Instance ? &ApiManager::Instance->client() : nullptr;
  if (!client) {
    pf::log::info("mysdk: picture not downloaded: no HTTP client");
    return;
  }
  pf::HttpRequest req;
  req.url = url;
  req.totalTimeoutMs = 10000;
  req.maxResponseBytes = 2 * 1024 * 1024;
  // The lambda captures copies and not this, so the answer can arrive after the component is gone.
  // The path is worked out again then, from the data folder set at that time.
  client->send(std::move(req), [url, id, cb = std::move(cb)](const pf::HttpResponse& r) {
    if (!r.ok) {
      pf::log::info("mysdk: picture download failed: {}", r.error);
      return;
    }
    pf::log::info("mysdk: cbDownloadImageWithCB imgid={}", id);
    const std::string path = imageCachePath(url);
    if (path.empty()) {
      pf::log::info("mysdk: picture not cached: no data folder");
      return;
    }
    // Whole or not at all: a cached file is trusted at the next launch without a download.
    const std::string part = path + ".part";
    { std::ofstream(part, std::ios::binary | std::ios::trunc) << r.body; }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    // The message is logged before the clean-up because remove reuses ec and would overwrite the
    // rename's error.
    if (ec) {
      pf::log::info("mysdk: picture not cached: {}", ec.message());
      std::filesystem::remove(part, ec);
      return;
    }
    if (cb) cb(id);
  });
}

// ---- MyAdsHelperBridge ----

void MyAdsHelperBridge::awake() {
  if (!pf::claimInstance(Instance, this)) {
    scene().destroy(gameObject());
    return;
  }
  gameObject().name = "MyAdsHelperBridge";
  scene().addTeardownHook([] { pf::setNativeMessageHandler(nullptr); });
  // Messages arrive on the plug-in's thread; each is handled on the main loop.
  pf::setNativeMessageHandler([](const std::string& method, const std::string& text) {
    // Both strings are copied because the references may not outlive the plug-in's call. Instance
    // is read when the task runs, so a message still queued after the bridge is destroyed is
    // dropped.
    VessaMainThreadDispatcher::Enqueue([method, text] {
      MyAdsHelperBridge* b = Instance;
      if (!b) return;
      if (method == "showOpenAds") b->showOpenAds(text);
      else if (method == "gameIsResignActive") b->gameIsResignActive(text);
      else if (method == "gameIsBecomeActive") b->gameIsBecomeActive(text);
      else if (method == "requestIDFACallBack") b->requestIDFACallBack(text);
    });
  });
}

void MyAdsHelperBridge::onDestroy() {
  // A duplicate refused in awake also ends up here; the test keeps it from removing the handler
  // that the live bridge installed.
  if (Instance == this) pf::setNativeMessageHandler(nullptr);
  pf::releaseInstance(Instance, this);
}

void MyAdsHelperBridge::showOpenAds(const std::string&) {
  const bool first = isFirst;
  // Cleared before the hook runs, and even when no hook is set, so a nested or later call gets
  // false.
  isFirst = false;
  if (hooks.showOpenAds) hooks.showOpenAds(first);
}

void MyAdsHelperBridge::gameIsResignActive(const std::string&) {
  pf::log::info("mysdk: gameIsResignActive");
  if (hooks.onResignActive) hooks.onResignActive();
}

void MyAdsHelperBridge::gameIsBecomeActive(const std::string&) {
  pf::log::info("mysdk: gameIsBecomeActive");
  if (hooks.onBecomeActive) hooks.onBecomeActive();
  // The hook is tested when the 2 seconds are over, not when the call is scheduled, so one
  // connected in between still runs.
  invoke("waitCheckAdsCloseErr", 2.0f, [] {
    if (hooks.waitStatusAdsCloseErr) hooks.waitStatusAdsCloseErr();
  });
}

void MyAdsHelperBridge::requestIDFACallBack(const std::string&) {}

// ---- The top banner's room ----

float bannerHudOffset(int screenHeight, int safeTop) { return static_cast<float>(screenHeight - safeTop + 80); }

