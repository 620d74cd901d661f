#include "app/PlaySession.h"

#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "app/ServiceLinks.h"
#include "game/GameScene.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/native/DesktopPlugin.h"
#include "platform/native/NativePlugin.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/SdlAudioBackend.h"
#include "platform/sdl/SdlPlugin.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/DataDir.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/UserStore.h"
#include "services/Lifecycle.h"
#include "services/ServicesRoot.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebStorage.h"
#endif

namespace app {

namespace {

// Asks for one ad a few seconds in, for pictures of the ad overlay.
class AdDemo : public pf::Component {
public:
  std::string kind;
  void start() override {
    invoke("demo", 4.0f, [k = kind] {
      AdsHelper* ads = AdsHelper::Instance;
      if (!ads) return;
      if (k == "interstitial") ads->showFull(true, 99, "AdDemo", false, nullptr);
      if (k == "rewarded") ads->showGift("AdDemo", nullptr);
      if (k == "native") ads->showNative({40, 520, 460, 240});
    });
  }
};

}  // namespace

// The links a front end makes between its device and the services: the target frame rate to
// the window, and the app's comings and goings through the plug-in's message path to the
// bridge, and from it to the ad facade (as the native plug-in does on a phone).
struct FrontEndLinks {
  pf::WindowRunner* window = nullptr;
  pf::DesktopPlugin* desktop = nullptr;

  explicit FrontEndLinks(pf::WindowRunner* w) : window(w) {
    MyAdsHelperBridge::hooks.showOpenAds = [](bool) {
      if (AdsHelper::Instance) AdsHelper::Instance->showOpenAds();
    };
    if (!window) return;
    SDKManager::setTargetFrameRate = [w](int fps) { w->setTargetFrameRate(fps); };
    // Pausing is the app resigning active; resuming is coming back to the foreground, when
    // the plug-in also asks for the app-open ad. Window focus posts the same two messages.
    window->onActiveChanged = [](bool active) {
      pf::postNativeMessage(active ? "gameIsBecomeActive" : "gameIsResignActive", "");
      if (active) pf::postNativeMessage("showOpenAds", "");
    };
    desktop = dynamic_cast<pf::DesktopPlugin*>(&pf::nativePlugin());
    if (desktop) pf::installSdlPluginHooks(*desktop);
  }
  ~FrontEndLinks() {
    MyAdsHelperBridge::hooks.showOpenAds = nullptr;
    if (!window) return;
    SDKManager::setTargetFrameRate = nullptr;
    window->onActiveChanged = nullptr;
    if (desktop) pf::removeSdlPluginHooks(*desktop);
  }
};

int64_t clockStartOf(const ClockDef& clock) { return clock.startMs ? *clock.startMs : pf::SystemClock().nowMs(); }

PlaySession::PlaySession(const PlaySessionDef& def) : def_(def) {
  // Opened before the runner installs its clock, so a damaged store is moved aside under the
  // real date.
  openStore();
  networks_ = AdNetworks::create({.settingsJson = readAdNetworkSettings(def_.adSettings).value_or(""),
                                  .seed = def_.clock.seed});
  def_.clock.startMs = clockStartOf(def_.clock);
  headless_ = std::make_unique<pf::HeadlessRunner>(pf::HeadlessRunnerDef{
      .stepSec = def_.clock.fixedStepSec > 0.0f ? def_.clock.fixedStepSec : 1.0f / 60.0f,
      .screenWidth = def_.screenWidth,
      .screenHeight = def_.screenHeight,
      .seed = def_.clock.seed,
      .clockStartMs = *def_.clock.startMs});
  pf::setOperationSeedOrigin(*def_.clock.startMs);
  build();
}

PlaySession::PlaySession(const PlaySessionDef& def, const pf::WindowRunnerDef& windowDef) : def_(def) {
  pf::WindowRunnerDef wd = windowDef;
  wd.fixedStepSec = def_.clock.fixedStepSec;
  wd.seed = def_.clock.seed;
  if (wd.fixedStepSec > 0.0f) wd.clockStartMs = clockStartOf(def_.clock);
  window_ = std::make_unique<pf::WindowRunner>();
  if (!window_->open(wd)) {
    error_ = window_->lastError();
    window_.reset();
    return;
  }
  if (wd.fixedStepSec > 0.0f) pf::setOperationSeedOrigin(wd.clockStartMs);
  if (!def_.soundAfterFirstFrame) openSound();
  openStore();
  networks_ = AdNetworks::create({.settingsJson = readAdNetworkSettings(def_.adSettings).value_or(""),
                                  .seed = def_.clock.seed});
  build();
}

void PlaySession::openSound() {
  if (!window_ || !def_.sounds || sound_) return;
  sound_ = std::make_unique<pf::SdlAudioBackend>(*def_.sounds);
  if (sound_->open())
    pf::setAudioBackend(sound_.get());
  else
    pf::log::warn("sound: no audio device; playing silent");
}

void PlaySession::openStore() {
  switch (def_.store) {
    case StoreSource::Installed: break;
    case StoreSource::Browser:
#ifdef __EMSCRIPTEN__
      store_ = pf::web::openPersistentUserStore();
      break;
#endif
    case StoreSource::DataDir: store_ = pf::openUserStore(def_.dataDir); break;
  }
  if (store_) outcome_.couldSave = store_->canSave();
  if (def_.onStoreOpened) def_.onStoreOpened(pf::store());
}

void PlaySession::build() {
  pf::Scene& s = scene();
  ads_ = addAdsObjects(s, *networks_);
  ads_.overlay->viewer = def_.player == Player::Automatic ? AdsOverlay::Viewer::WatchToEnd : AdsOverlay::Viewer::Player;
  if (!def_.adDemo.empty()) s.createObject("AdDemo").addComponent<AdDemo>().kind = def_.adDemo;
  game_ = buildGameScene(s);
  ServicesOptions so;
  if (def_.store == StoreSource::Browser) {
    so.dataDir = def_.dataDir;
  } else if (const pf::DataDirResult dir = pf::dataDir(def_.dataDir); dir.ok()) {
    so.dataDir = dir.path;
  }
  so.backendAddress = def_.network.backend;
  so.otlpLogsUrl = def_.network.otlp;
  so.remoteConfig.file = def_.network.remoteConfigFile;
  so.remoteConfig.url = def_.network.remoteConfigUrl;
  so.repeatableIds = def_.repeatableIds.value_or(headless_ != nullptr);
  services_ = std::make_unique<ServicesRoot>(s, so);
  links_ = std::make_unique<ServiceLinks>();
  frontEnd_ = std::make_unique<FrontEndLinks>(window_.get());
}

PlaySession::~PlaySession() {
  // The links and services go before the game they reach; the scene before the networks its
  // adapters use; the store last, once nothing writes to it.
  frontEnd_.reset();
  links_.reset();
  services_.reset();
  if (sound_) pf::setAudioBackend(nullptr);
  game_.reset();
  headless_.reset();
  window_.reset();
  sound_.reset();
  networks_.reset();
  pf::setOperationSeedOrigin(0);
  if (!store_) return;
  if (auto* file = dynamic_cast<pf::SqliteStore*>(store_.get()); file && outcome_.couldSave) {
    const bool saved = file->saveHeld();  // one last try, before the outcome is told
    outcome_.failedSaves = file->failedSaves();
    if (outcome_.failedSaves > 0) {
      outcome_.lostValues = saved ? 0 : file->heldWrites();
      outcome_.why = file->lastSaveError();
      outcome_.file = file->path().string();
    }
  }
  pf::setStore(nullptr);
  store_.reset();
  if (def_.onStoreClosed) def_.onStoreClosed(outcome_);
}

pf::Scene& PlaySession::scene() { return headless_ ? headless_->scene() : window_->scene(); }

}  // namespace app
