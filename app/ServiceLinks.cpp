/*
 * Connects the game, crowd and ads code to the services by filling their shared hook slots with
 * small forwarding lambdas. The constructor runs three link functions, one each for backend
 * logging, the device and the remote configuration, and the destructor empties every slot they
 * filled. The singletons reached through an Instance pointer are looked up when a hook fires, so
 * they may be created after the links, and a call that finds none does nothing or returns an empty
 * value. The slots are shared rather than owned by one object, so destroying one ServiceLinks also
 * unhooks any other alive at the time.
 */
#include "app/ServiceLinks.h"

#include "ads/AdsHelper.h"
#include "ads/ObjectAdsCf.h"
#include "crowd/EndGameBattle.h"
#include "crowd/FinalBonusCtr.h"
#include "crowd/Haptics.h"
#include "game/UIController.h"
#include "game/UpdateGameController.h"
#include "game/level/LevelController.h"
#include "services/AdjustHelper.h"
#include "services/GameHelper.h"
#include "services/Lifecycle.h"
#include "services/LogEventApi.h"
#include "services/RemoteConfig.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace app {

namespace {

// One region's remote rules over what the store holds (ObjectAdsCf starts from the store).
ObjectAdsCf adsConfigOf(const RegionAdsConfig& r) {
  ObjectAdsCf cf(r.region);
  cf.typeBanner = r.typeBanner;
  cf.fullTotalOfday = r.fullTotalOfday;
  cf.fullLevelStart = r.fullLevelStart;
  cf.fullDefaultNumover = r.fullDefaultNumover;
  cf.fullDeltatime = r.fullDeltatime;
  cf.giftTotalOfday = r.giftTotalOfday;
  cf.giftDeltatime = r.giftDeltatime;
  // The fields above are overwritten every time, but these six settings are optional: one absent
  // from the remote rules leaves what the constructor set.
  if (r.interval_showfull) cf.parserIntervalnumoverfull(*r.interval_showfull);
  if (r.step_show_banner) cf.parSerStepBN(*r.step_show_banner);
  if (r.step_show_native) cf.parSerStepNative(*r.step_show_native);
  if (r.step_show_full) cf.parSerStepFull(*r.step_show_full);
  if (r.step_show_gift) cf.parSerStepGift(*r.step_show_gift);
  if (r.cf_show_splash_wait) cf.countWaitSplash = *r.cf_show_splash_wait;
  return cf;
}

Type_vibreate vibrationOf(VibrateKind k) {
  switch (k) {
    case VibrateKind::Vib_Light: return Type_vibreate::Vib_Light;
    case VibrateKind::Vib_Heavy: return Type_vibreate::Vib_Heavy;
    case VibrateKind::Vib_Max: return Type_vibreate::Vib_Max;
  }
  // Reached only by a kind without a case above, which gets the weakest pulse named here instead
  // of failing.
  return Type_vibreate::Vib_Min;
}

void linkBackendLog() {
  EndGameBattle::hooks.logLevel = [](int level, bool win, const std::string& where) {
    // The difficulty is logged as Normal whatever the level; only the win flag picks the status.
    LogEventApi::Instance().logLevel(level, TypeDif::Normal, win ? LevelPassStatus::Win : LevelPassStatus::Lose,
                                     where);
  };
  FinalBonusCtr::hooks.logLevel = [](int finishedLevel) {
    LogEventApi::Instance().logLevel(finishedLevel, TypeDif::Normal, LevelPassStatus::EndBonus, "bonus");
  };
  AdsHelper::hooks.logAds = [](bool isGift, const std::string& where) {
    LogEventApi::Instance().LogAds(isGift ? AdsTypeLog::Reward : AdsTypeLog::Interstitial, where);
  };
}

void linkDevice() {
  // The device's country picks the facade's region rules, at start and when the plug-in answers.
  GameHelper::configWithRegion = [](const std::string& country) {
    // A country that arrives while there is no facade is dropped, not kept for later.
    if (AdsHelper::Instance) AdsHelper::Instance->configWithRegion(country);
  };
  haptics::device = [](VibrateKind kind) {
    if (GameHelper::Instance) GameHelper::Instance->Vibrate(vibrationOf(kind));
  };
  UIController::hooks.rate = [] {
    if (GameHelper::Instance) GameHelper::Instance->rate();
  };
  UIController::hooks.appReview = [] {
    if (GameHelper::Instance) GameHelper::Instance->appReview();
  };
  // No helper and no promotion on offer look the same to the menu: both give an empty optional.
  UIController::hooks.getGamePromo = []() -> std::optional<UIController::Promo> {
    if (!GameHelper::Instance) return std::nullopt;
    const std::optional<PromoGameOb> p = GameHelper::Instance->getGamePromo();
    if (!p) return std::nullopt;
    return UIController::Promo{.name = p->name, .iconUrl = p->icon};
  };
  UIController::hooks.onClickPromoGame = [] {
    if (GameHelper::Instance) GameHelper::Instance->onClickPromoGame();
  };
  UIController::hooks.loadIcon = [](const std::string& url, std::function<void(const std::string&)> done) {
    // Without the manager, done is never called, so a caller must not count on an answer.
    if (!SDKManager::Instance) return;
    // The url is captured by value because the callback may run after the caller's string is gone.
    // The callback's own argument is ignored: the sprite is found in the picture cache by url.
    SDKManager::Instance->DownloadImageWithCB(url, [url, done = std::move(done)](const std::string&) {
      if (done) done(SDKManager::cachedPictureSprite(url));
    });
  };
  // The track game over's attribution events, with their own parameters.
  UIController::hooks.trackEvent = [](const std::string& event, const std::map<std::string, std::string>& params) {
    // The game names events by string; a name with no matching AdjustEventName is dropped
    // silently.
    const std::optional<AdjustEventName> e = adjustEventNamed(event);
    if (!e) return;
    if (params.empty()) AdjustHelper::LogEvent(*e);
    else AdjustHelper::LogEvent(*e, AdjustHelper::Params(params.begin(), params.end()));
  };
}

void linkRemoteConfig() {
  RemoteConfigHooks& h = remoteConfigHooks();
  h.adRegions = [](const std::vector<RegionAdsConfig>& list) {
    std::map<std::string, ObjectAdsCf> regions;
    // If a region is listed twice, the later entry replaces the earlier one.
    for (const RegionAdsConfig& r : list) regions.insert_or_assign(r.region, adsConfigOf(r));
    if (AdsHelper::Instance) AdsHelper::Instance->setRegionConfigs(std::move(regions));
  };
  // With no facade the type reads as 0.
  h.typeShowAnd = [] { return AdsHelper::Instance ? AdsHelper::Instance->typeShowAnd : 0; };
  h.changeCfUseVessaMainCB = [] {
    if (AdsHelper::Instance) AdsHelper::Instance->changeCfUseVessaMainCB();
  };
  h.parInfoArmy = [](const std::string& doc) { LevelController::parInfoArmy(doc); };
  h.parLevelMaps = [](const std::string& doc) { LevelController::parLevelMaps(doc); };
  h.showUpdate = [](int version, int status, const std::string& gameid, const std::string& link,
                    const std::string& title, const std::string& des) {
    if (UpdateGameController::Instance) UpdateGameController::Instance->showUpdate(version, status, gameid, link, title, des);
  };
}

}  // namespace

ServiceLinks::ServiceLinks() {
  linkBackendLog();
  linkDevice();
  linkRemoteConfig();
}

// A hook added to a link function needs its line here too, or its lambda stays installed after the
// session.
ServiceLinks::~ServiceLinks() {
  EndGameBattle::hooks.logLevel = nullptr;
  FinalBonusCtr::hooks.logLevel = nullptr;
  AdsHelper::hooks.logAds = nullptr;
  GameHelper::configWithRegion = nullptr;
  haptics::device = nullptr;
  UIController::Hooks& ui = UIController::hooks;
  ui.getGamePromo = nullptr;
  ui.loadIcon = nullptr;
  ui.onClickPromoGame = nullptr;
  ui.appReview = nullptr;
  ui.rate = nullptr;
  ui.trackEvent = nullptr;
  RemoteConfigHooks& h = remoteConfigHooks();
  h.adRegions = nullptr;
  h.typeShowAnd = nullptr;
  h.changeCfUseVessaMainCB = nullptr;
  h.parInfoArmy = nullptr;
  h.parLevelMaps = nullptr;
  h.showUpdate = nullptr;
}

}  // namespace app
