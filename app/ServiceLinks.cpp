/*
 * Fills process-wide hook slots with lambdas that pass game and remote-config events on to the
 * services, and empties the same slots on destruction. The lambdas capture nothing and look their
 * service up on each call, so a helper may appear or go away while the hooks are set. As the slots
 * are shared, destroying one ServiceLinks also unhooks any other still alive.
 */
#include "app/ServiceLinks.h"

#include "ads/AdsHelper.h"
#include "ads/ObjectAdsCf.h"
#include "crowd/EndGameBattle.h"
#include "crowd/FinalBonusCtr.h"
#include "game/UIController.h"
#include "services/GameHelper.h"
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
  // The optional rules are applied only when the remote sent them; an absent one leaves what the
  // constructor loaded, while the plain fields above overwrite it every time.
  if (r.interval_showfull) cf.parserIntervalnumoverfull(*r.interval_showfull);
  if (r.step_show_banner) cf.parSerStepBN(*r.step_show_banner);
  if (r.step_show_native) cf.parSerStepNative(*r.step_show_native);
  if (r.step_show_full) cf.parSerStepFull(*r.step_show_full);
  if (r.step_show_gift) cf.parSerStepGift(*r.step_show_gift);
  if (r.cf_show_splash_wait) cf.countWaitSplash = *r.cf_show_splash_wait;
  return cf;
}

}  // namespace

ServiceLinks::ServiceLinks() {
  EndGameBattle::hooks.logLevel = [](int level, bool win, const std::string& where) {
    LogEventApi::Instance().logLevel(level, TypeDif::Normal, win ? LevelPassStatus::Win : LevelPassStatus::Lose,
                                     where);
  };
  // A bonus run has no win or lose: it is logged as EndBonus with the fixed place "bonus".
  FinalBonusCtr::hooks.logLevel = [](int finishedLevel) {
    LogEventApi::Instance().logLevel(finishedLevel, TypeDif::Normal, LevelPassStatus::EndBonus, "bonus");
  };
  // The menu's rating prompt and cross-promotion button reach the device helper. The promoted
  // app's icon has no downloader yet, so the button stays hidden until one is connected.
  UIController::hooks.appReview = [] {
    if (GameHelper::Instance) GameHelper::Instance->appReview();
  };
  // No helper and no promotion look the same to the menu: both give nullopt.
  UIController::hooks.getGamePromo = []() -> std::optional<UIController::Promo> {
    if (!GameHelper::Instance) return std::nullopt;
    const std::optional<PromoGameOb> p = GameHelper::Instance->getGamePromo();
    if (!p) return std::nullopt;
    return UIController::Promo{.name = p->name, .iconUrl = p->icon};
  };
  UIController::hooks.onClickPromoGame = [] {
    if (GameHelper::Instance) GameHelper::Instance->onClickPromoGame();
  };
  remoteConfigHooks().adRegions = [](const std::vector<RegionAdsConfig>& list) {
    std::map<std::string, ObjectAdsCf> regions;
    // A region listed twice keeps its last entry, since insert_or_assign replaces the earlier one.
    for (const RegionAdsConfig& r : list) regions.insert_or_assign(r.region, adsConfigOf(r));
    // Without an AdsHelper at this moment the parsed rules are dropped, not kept for later.
    if (AdsHelper::Instance) AdsHelper::Instance->setRegionConfigs(std::move(regions));
  };
}

ServiceLinks::~ServiceLinks() {
  // Every hook set in the constructor needs its reset here, or it would stay callable after the
  // session.
  EndGameBattle::hooks.logLevel = nullptr;
  FinalBonusCtr::hooks.logLevel = nullptr;
  remoteConfigHooks().adRegions = nullptr;
  UIController::hooks.appReview = nullptr;
  UIController::hooks.getGamePromo = nullptr;
  UIController::hooks.onClickPromoGame = nullptr;
}

}  // namespace app
