/*
 * Wires the services to the scene and takes them apart again. The constructor fills the shared
 * settings, creates the clients and what is built on them, publishes raw pointers and callbacks
 * through static hooks, and only then adds the scene objects. SDKManager::pumpServices afterwards
 * drives the clients and the exporter. The destructor goes the other way: it collects the last
 * answers, cuts the hooks, then frees what they pointed to.
 */
#include "services/ServicesRoot.h"

#include "platform/native/DesktopPlugin.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "progression/GameRes.h"
#include "services/AdjustHelper.h"
#include "services/AnalyticsPipeline.h"
#include "services/ApiManager.h"
#include "services/FIRhelper.h"
#include "services/GameHelper.h"
#include "services/Lifecycle.h"
#include "services/LogEventApi.h"
#include "services/RemoteConfig.h"
#include "services/ServiceSettings.h"
#include "services/VessaMainThreadDispatcher.h"

#include <algorithm>
#include <chrono>

ServicesRoot::ServicesRoot(pf::Scene& scene, const ServicesOptions& o) {
  // Filled before any client, hook or scene object is made, so whatever they read here already
  // belongs to this launch.
  auto& s = serviceSettings();
  s.dataDir = o.dataDir;
  s.backendAddress = o.backendAddress;
  s.otlpLogsUrl = o.otlpLogsUrl;
  if (auto* desktop = dynamic_cast<pf::DesktopPlugin*>(&pf::nativePlugin())) desktop->repeatableIds = o.repeatableIds;

  http_ = pf::makeHttpClient(scene.mainThread());
  backendHttp_ = pf::makeHttpClient(scene.mainThread());
  otlpHttp_ = pf::makeHttpClient(scene.mainThread());
  if (!o.backendAddress.empty()) api_ = std::make_unique<ApiManager>(*backendHttp_);
  if (!o.dataDir.empty()) file_ = std::make_unique<AnalyticsFile>(o.dataDir);
  if (!o.otlpLogsUrl.empty()) {
    OtlpLogExporter::Options eo;
    eo.url = o.otlpLogsUrl;
    if (!o.dataDir.empty()) eo.pendingFile = std::filesystem::path(o.dataDir) / "otlp-pending.jsonl";
    exporter_ = std::make_unique<OtlpLogExporter>(*otlpHttp_, eo);
  }
  // Either pointer is null when its option was left empty. They are borrowed from the members
  // below, so the destructor clears the pipeline before those objects go.
  analyticsPipeline().file = file_.get();
  analyticsPipeline().exporter = exporter_.get();
  LogEventApi::resetForNextLaunch();

  GameRes::hooks.logResource = [](const ResourceLogRecord& r) {
    LogEventApi::Instance().logResource(r.level, r.flowType, r.itemType, r.itemId, r.currency, r.amount,
                                        r.valueBefore, r.valueAfter, r.des);
  };
  GameRes::hooks.requestIDFA = [] {
    if (GameHelper::Instance) GameHelper::Instance->requestIDFA();
  };
  GameRes::hooks.runDelayed = [](float delaySec, std::function<void()> change) {
    // Without a dispatcher the change runs at once and the delay is dropped, rather than the
    // change being lost. Instance() is asked once because each miss logs an error.
    if (VessaMainThreadDispatcher* d = VessaMainThreadDispatcher::Instance()) d->invoke("delayedChange", delaySec, std::move(change));
    else change();
  };
  // The source is copied because the options may be gone when the hook runs; the client pointer is
  // good until the destructor clears the hook.
  FIRhelper::fetchRemoteConfig = [http = http_.get(), src = o.remoteConfig] { fetchAndActivate(http, src); };
  FIRhelper::readUpdatePrompt = [] { readUpdatePromptAtStart(); };
  remoteConfigHooks().changeFrameRate = [] { SDKManager::changeFrameRate(); };
  remoteConfigHooks().countryCode = [] { return GameHelper::Instance ? GameHelper::Instance->countryCode : std::string(); };
  remoteConfigHooks().configAppOpenAd = [](const AppOpenPluginConfig& c) {
    pf::nativePlugin().configAppOpenAd(c.type, c.showAt, c.showFirstOpen, c.minDeltaTime);
  };
  SDKManager::pictureClient = http_.get();
  SDKManager::pumpServices = [http = http_.get(), backend = backendHttp_.get(), otlp = otlpHttp_.get(),
                               ex = exporter_.get()] {
    http->pump();
    backend->pump();
    otlp->pump();
    // The exporter exists only with an OTLP address, while the three clients always do.
    if (ex) ex->pump();
  };

  // Start-up order of the first scene.
  scene.createObject("VessaMainThreadDispatcher").addComponent<VessaMainThreadDispatcher>();
  scene.createObject("AnalyticCommonParam").addComponent<AnalyticCommonParam>();
  scene.createObject("FIRhelper").addComponent<FIRhelper>();
  GameHelper::expirePromoClicks();
  scene.createObject("AdjustHelper").addComponent<AdjustHelper>().listEvent = AdjustHelper::appEvents();
  scene.createObject("GameHelper").addComponent<GameHelper>();
  scene.createObject("SDKManager").addComponent<SDKManager>();
  scene.createObject("Bridge").addComponent<MyAdsHelperBridge>();
}

void ServicesRoot::closeWithin(int64_t maxWaitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
  // What remains of one shared budget, never negative: if the backend uses 700 of 1000 ms, OTLP
  // gets about 300.
  auto left = [&] {
    return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
  };
  if (exporter_) exporter_->flush();  // on the wire while the backend's answers are waited for
  backendHttp_->finishFor(left());
  if (!exporter_) return;
  for (;;) {
    // Remembered to see whether this round delivered anything; without progress the loop stops
    // instead of resending until the deadline.
    const uint64_t before = exporter_->exported();
    exporter_->flush();
    if (!exporter_->inFlight()) return;  // nothing more to send
    if (!otlpHttp_->finishFor(left())) return;  // out of time: the batch stays pending
    // Waiting out a retry's back-off, or the batch was refused: the next launch sends the rest.
    if (exporter_->inFlight() || exporter_->exported() == before) return;
  }
}

ServicesRoot::~ServicesRoot() {
  // Comes first, while the hooks, the pipeline and the clients are still in place for the answers
  // it hands out.
  closeWithin(kCloseWaitMs);
  GameRes::hooks = {};
  FIRhelper::fetchRemoteConfig = nullptr;
  FIRhelper::readUpdatePrompt = nullptr;
  SDKManager::pumpServices = nullptr;
  SDKManager::pictureClient = nullptr;
  remoteConfigHooks() = {};
  analyticsPipeline() = {};
  LogEventApi::resetForNextLaunch();
  // The exporter and the backend client were built on references to the HTTP clients, so they are
  // destroyed before them.
  exporter_.reset();
  api_.reset();
  otlpHttp_.reset();
  backendHttp_.reset();
  http_.reset();
  serviceSettings() = {};
}
