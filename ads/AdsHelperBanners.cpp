// The facade's banner, native, house-banner and app-open operations.
#include "ads/AdsBase.h"
#include "ads/AdsHelper.h"
#include "platform/scene/Scene.h"
#include "platform/core/Clock.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/native/NativePlugin.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"
#include "services/FIRhelper.h"
#include "services/Lifecycle.h"

namespace {

constexpr float BANNER_REFRESH_SEC = 20.0f;
constexpr int64_t BANNER_KEEP_MS = 60'000;   // a loaded banner is replaced after this
// One millisecond under the refresh tick, because refreshBanner compares with >. A failure stamped
// on a tick is 20,000 ms old at the next one and passes; a limit of 20,000 would put the retry off
// to the tick after that.
constexpr int64_t BANNER_RETRY_MS = 19'999;  // a failed banner is retried after this

PlayerPrefsUtil& bannerPrefs() { return PlayerPrefsUtil::Instance(); }
int64_t bannerNowMs() { return pf::clock().nowMs(); }

}  // namespace

// --- banners ----------------------------------------------------------------------------------

void AdsHelper::showBanner(int type, int location) {
  if (isNoAdsTime()) return;
  if (pf::device().androidApiLevel < bannerPrefs().getInt(StoreKeys::android_build_ver_show_bn, 0)) return;
  typeBn = type;
  isShowBanner = true;
  bnLocation = location;
  if (listStepShowBNCircle.empty() && listStepShowBNRe.empty()) initListBN();
  if (idxBNShowCircle >= static_cast<int>(listStepShowBNCircle.size())) idxBNShowCircle = 0;
  idxBNLoad = 0;
  // stepBNLoad 0 walks the circle list and 1 the Re list. countBNLoad holds the tries left in the
  // current list, so one request passes through each list at most once.
  if (!listStepShowBNCircle.empty()) {
    stepBNLoad = 0;
    countBNLoad = static_cast<int>(listStepShowBNCircle.size());
  } else {
    stepBNLoad = 1;
    countBNLoad = static_cast<int>(listStepShowBNRe.size());
  }
  // The timer is started once; later calls only change typeBn and bnLocation, which refreshBanner
  // reads when it asks again.
  if (!isCallReloadBanner) {
    tbnLoadOk = tbnLoadFail = bannerNowMs();
    isCallReloadBanner = true;
    invokeRepeating("refreshBanner", BANNER_REFRESH_SEC, BANNER_REFRESH_SEC, [this] { refreshBanner(); });
  }
  showBNCircle(type);
}

// Asks one adapter per call, passing over dead references. Its AD_LOAD_FAIL calls this method
// again, and the counters go on from where they stopped. idxBNShowCircle is kept between requests:
// with two circle entries and the index at 1, the order is entry 1, entry 0, then the Re list from
// its start.
void AdsHelper::showBNCircle(int type) {
  AdsBase* ad = nullptr;
  while (!ad && countBNLoad > 0) {
    if (stepBNLoad == 1) {
      if (idxBNLoad >= static_cast<int>(listStepShowBNRe.size())) idxBNLoad = 0;
      if (!listStepShowBNRe.empty()) ad = listStepShowBNRe[static_cast<size_t>(idxBNLoad++)].get();
      --countBNLoad;
    } else {
      if (idxBNShowCircle >= static_cast<int>(listStepShowBNCircle.size())) idxBNShowCircle = 0;
      ad = listStepShowBNCircle[static_cast<size_t>(idxBNShowCircle)].get();
      // The modulo needs a list with entries; showBanner picks step 0 only for such a list.
      idxBNShowCircle = (idxBNShowCircle + 1) % static_cast<int>(listStepShowBNCircle.size());
      if (--countBNLoad <= 0) {
        stepBNLoad = 1;
        idxBNLoad = 0;
        countBNLoad = static_cast<int>(listStepShowBNRe.size());
      }
    }
  }
  if (!ad) {
    pf::log::info("mysdk: err showbanner");
    FIRhelper::logEvent("ErrShowBanner");
    return;
  }
  pf::Ref<AdsHelper> self(this);
  // The answer may arrive after the facade is gone, hence the Ref instead of a plain this. A
  // failure that comes after hideBanner ends the waterfall. Setting stateMybanner to -1 makes
  // showMyBanner leave out the house picture once a network banner is there.
  ad->showBanner(type, bnLocation, [self, type](AD_State s) {
    AdsHelper* h = self.get();
    if (!h) return;
    if (s == AD_LOAD_FAIL && h->isShowBanner) h->showBNCircle(type);
    if (s == AD_LOAD_OK || s == AD_SHOW) h->stateMybanner = -1;
  });
}

void AdsHelper::refreshBanner() {
  if (!pf::device().networkReachable) return;
  const int64_t now = bannerNowMs();
  // Age is checked only on the 20 s ticks, so a banner outlives the limit a little: one loaded 5 s
  // after a tick is 15, 35, 55 and then 75 s old, and is replaced at 75.
  if (statusLoadBanner == 1 && now - tbnLoadOk > BANNER_KEEP_MS) {
    // destroyBanner clears isShowBanner and showBanner sets it again. If showBanner refuses, as in
    // the ad-free window, the banner stays away, and status 0 keeps later ticks idle until a load
    // result is reported.
    destroyBanner(0);
    statusLoadBanner = 0;
    tbnLoadOk = tbnLoadFail = now;
    showBanner(typeBn, bnLocation);
  } else if (statusLoadBanner == -1 && now - tbnLoadFail > BANNER_RETRY_MS) {
    destroyBanner(0);
    statusLoadBanner = 0;
    tbnLoadFail = now;
    showBanner(typeBn, bnLocation);
  }
}

void AdsHelper::onBannerLoadOk(int /*adsType*/) {
  tbnLoadOk = tbnLoadFail = bannerNowMs();
  statusLoadBanner = 1;
}

void AdsHelper::onBannerLoadFail(int /*adsType*/) {
  if (statusLoadBanner == -1) return;  // keeps the time of the first failure in a row
  tbnLoadFail = bannerNowMs();
  statusLoadBanner = -1;
}

void AdsHelper::hideBanner(int type) {
  // Cleared before the adapters are called, so that a load failure reported from here on does not
  // start the next adapter.
  isShowBanner = false;
  for (auto& [id, ref] : listAds)
    if (AdsBase* ad = ref.get()) ad->hideBanner(type);
}

void AdsHelper::destroyBanner(int type) {
  isShowBanner = false;
  for (auto& [id, ref] : listAds)
    if (AdsBase* ad = ref.get()) {
      ad->hideBanner(type);
      ad->destroyBanner(type);
    }
}

// --- native -----------------------------------------------------------------------------------

void AdsHelper::showNative(const AdRect& rect) {
  if (listStepShowNative.empty()) initListNative();
  posNative = rect;
  isShowNatie = true;
  idxNative = 0;
  showNativeStep();
}

// Takes the front entry off the list and asks it; AD_LOAD_FAIL comes back here for the next one
// while the ad is still wanted. With adapters 0 and 6 listed, 0 is asked and removed, then 6 if 0
// fails. The list is refilled only by a showNative call that finds it empty.
void AdsHelper::showNativeStep() {
  AdsBase* ad = idxNative < static_cast<int>(listStepShowNative.size())
                    ? listStepShowNative[static_cast<size_t>(idxNative)].get()
                    : nullptr;
  idxNative = 0;
  if (!listStepShowNative.empty()) listStepShowNative.erase(listStepShowNative.begin());
  if (!ad) return;
  pf::Ref<AdsHelper> self(this);
  ad->showNative(posNative, [self](AD_State s) {
    if (AdsHelper* h = self.get(); h && s == AD_LOAD_FAIL && h->isShowNatie) h->showNativeStep();
  });
}

void AdsHelper::hideNative() {
  isShowNatie = false;
  for (auto& [id, ref] : listAds)
    if (AdsBase* ad = ref.get()) ad->hideNative();
}

// --- house banner -----------------------------------------------------------------------------

void AdsHelper::initMyBanner() {
  const std::string text = bannerPrefs().getString(StoreKeys::key_my_banner, "");
  if (text.size() < 6) return;
  std::vector<std::string> parts;
  size_t from = 0;
  // from may equal the size after a trailing ';'; substr then gives an empty piece, which is
  // dropped. "a.png;;link" thus yields two parts, picture first and link second, and further parts
  // are ignored.
  while (from <= text.size()) {
    const size_t at = text.find(';', from);
    std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (!piece.empty()) parts.push_back(std::move(piece));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  if (parts.size() < 2) return;
  imgBanner = parts[0];
  actionBanner = parts[1];
}

void AdsHelper::showMyBanner(pf::UIButton& button) {
  button.removeAllListeners();
  // The link is the game's own configuration, but it is opened only when it is an https or
  // market link, like every link from outside.
  button.addListener([link = actionBanner] {
    if (!pf::url::isSafeRemoteLink(link)) {
      pf::log::info("mysdk: house banner link refused (not https or market)");
      return;
    }
    pf::nativePlugin().openUrl(link);
  });
  // The button stays dead until the picture callback below sets it, so each early return leaves it
  // unclickable.
  button.interactable = false;
  if (imgBanner.size() <= 2) initMyBanner();
  if (stateMybanner < 0 || imgBanner.size() <= 3) return;
  if (!SDKManager::Instance) {
    pf::log::info("mysdk: house banner picture not loaded: no picture loader");
    return;
  }
  // The picture (shown at 640 x 100) comes through the picture cache; the button may be gone
  // by the time it arrives.
  pf::Ref<pf::UIButton> target(&button);
  const std::string url = imgBanner;
  SDKManager::Instance->DownloadImageWithCB(url, [target, url](const std::string&) {
    pf::UIButton* b = target.get();
    if (!b) return;
    if (auto* img = b->gameObject().getComponent<pf::UIImage>()) img->sprite = SDKManager::cachedPictureSprite(url);
    b->interactable = true;
  });
}

// --- app-open interstitial --------------------------------------------------------------------

namespace {
struct OpenGate {
  int A, B, L, M;
};
// Reads the app-open rules afresh on each call: A is the count required, B the count so far, L the
// lowest level and M the ad type. A defaults to -1 and the callers need at least 1, so app-open
// ads are off until configured. With A at 2, a B of 1 is refused and a B of 2 passes from level L
// on.
OpenGate openGate(int typeShowAnd) {
  return {bannerPrefs().getInt(StoreKeys::cf_count_open_show_ads_open, -1),
          bannerPrefs().getInt(StoreKeys::count_open_show_ads_open, 0),
          bannerPrefs().getInt(StoreKeys::cf_open_ad_level_show, 3),
          bannerPrefs().getInt(StoreKeys::cf_open_ad_type, typeShowAnd)};
}
}  // namespace

void AdsHelper::loadAppOpenAdFull() {
  const OpenGate g = openGate(typeShowAnd);
  if (g.A >= 1 && g.B >= g.A && GameRes::Level() >= g.L && g.M != 0)
    loadFull4ThisTurn(true, 99, false, nullptr);
}

void AdsHelper::showOpenAds() {
  const OpenGate g = openGate(typeShowAnd);
  if (g.B >= g.A && !isAdsShowing && g.A > 0 && GameRes::Level() >= g.L) {
    // The first flag is used up only once the gate has passed, so a refused call leaves the splash
    // request for a later one. M plays no part here, unlike in showAppOpenAd.
    const bool first = openAdsFirst_;
    openAdsFirst_ = false;
    showFull(first, 99, "OpenAds", false, nullptr);
  }
}

void AdsHelper::showAppOpenAd() {
  const OpenGate g = openGate(typeShowAnd);
  if (!(g.A >= 1 && g.B >= g.A && GameRes::Level() >= g.L)) return;
  if (g.M != 0)
    showFull(true, 99, "OpenAds", false, nullptr);
  else
    pf::log::info("mysdk: app-open ad left to the plug-in, which this build does not have");
}
