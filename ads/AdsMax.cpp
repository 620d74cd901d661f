/*
 * Drives the mediation SDK for interstitial, rewarded and banner ads and turns its events into the
 * states callers wait for. A load stores the caller's callback, resets the attempt count and hands
 * over to the matching try function, which sets the slot's flags and asks the SDK. The answer
 * arrives through onSdkEvent, is routed by format, and updates the flags, starts another attempt
 * or reports to the stored callback. The load, show and event code share these flags and
 * callbacks, so their order around SDK calls matters.
 */
#include "ads/AdsMax.h"

#include "ads/AdsHelper.h"
#include "platform/scene/Scene.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

// --- interstitial and app-open ----------------------------------------------------------------

void AdsMax::tryLoadFull(bool isSplashAds) {
  const bool sp = useSplashSlot(isSplashAds);
  int& tries = sp ? FullSplashTryLoad : FullTryLoad;
  // tries counts the slot's failed loads. With a toTryLoad of 2, the first failure raises it to 1
  // and a second request goes out; the next makes it 2 and the caller hears AD_LOAD_FAIL. Without
  // a network the caller hears that at once.
  if (tries < toTryLoad && net()) {
    (sp ? isSplashLoaded : isFullLoaded) = false;
    (sp ? isSplashLoading : isFullLoading) = true;
    sdk->loadInterstitial(sp ? splashId : fullId);
    return;
  }
  report(sp ? cbSplashLoad : cbFullLoad, AD_LOAD_FAIL, true);
}

// The new callback takes over even while a load is running, so that load's result goes to the
// latest caller.
void AdsMax::loadFull(bool isSplashAds, AdCallBack cb) {
  const bool sp = useSplashSlot(isSplashAds);
  (sp ? cbSplashLoad : cbFullLoad) = std::move(cb);
  if (sp ? (isSplashLoading || isSplashLoaded) : (isFullLoading || isFullLoaded)) return;
  (sp ? FullSplashTryLoad : FullTryLoad) = 0;
  tryLoadFull(isSplashAds);
}

// Falls back to the SDK's own answer, so an ad it holds counts even when the slot's flag is down.
bool AdsMax::getFullLoaded(bool isSplashAds) {
  const bool sp = useSplashSlot(isSplashAds);
  if (sp ? isSplashLoaded : isFullLoaded) return true;
  return net() && sdk->isInterstitialReady(sp ? splashId : fullId);
}

bool AdsMax::showFull(bool isSplashAds, AdCallBack cb) {
  // Cleared first so that a refused show leaves no earlier callback behind to receive later
  // events.
  cbFullShow = nullptr;
  if (!getFullLoaded(isSplashAds)) return false;
  const bool sp = useSplashSlot(isSplashAds);
  (sp ? FullSplashTryLoad : FullTryLoad) = 0;
  (sp ? isSplashLoaded : isFullLoaded) = false;
  cbFullShow = std::move(cb);
  sdk->showInterstitial(sp ? splashId : fullId);
  return true;
}

void AdsMax::onFullEvent(const pf::AdEvent& e) {
  const bool sp = e.unitId != fullId;
  using K = pf::AdEventKind;
  switch (e.kind) {
    case K::Loaded:
      (sp ? FullSplashTryLoad : FullTryLoad) = 0;
      (sp ? isSplashLoading : isFullLoading) = false;
      (sp ? isSplashLoaded : isFullLoaded) = true;
      report(sp ? cbSplashLoad : cbFullLoad, AD_LOAD_OK, true);
      break;
    case K::LoadFailed:
      (sp ? isSplashLoaded : isFullLoaded) = false;
      (sp ? isSplashLoading : isFullLoading) = false;
      ++(sp ? FullSplashTryLoad : FullTryLoad);
      tryLoadFull(sp);
      break;
    case K::Displayed:
      report(cbFullShow, AD_SHOW, false);
      break;
    case K::DisplayFailed:
      isFullLoading = isFullLoaded = false;
      if (cbFullShow) {
        report(cbFullShow, AD_SHOW_FAIL, false);
        onFullClose();
      }
      break;
    case K::Hidden: {
      isFullLoading = isFullLoaded = false;
      // Moved out before it is called: the callback may start another show, which stores a new one
      // in cbFullShow that must not be cleared afterwards.
      AdCallBack cb = std::move(cbFullShow);
      cbFullShow = nullptr;
      FullTryLoad = 0;
      report(cb, AD_CLOSE, true);
      onFullClose();
      break;
    }
    default:
      break;
  }
}

// --- rewarded ---------------------------------------------------------------------------------

void AdsMax::tryloadGift() {
  if (GiftTryLoad < toTryLoad && net()) {
    isGiftLoading = true;
    isGiftLoaded = false;
    sdk->loadRewarded(giftId);
    timeLoadGift = pf::clock().nowMs();
    startSequence(giftLoadWatch());
    return;
  }
  report(cbGiftLoad, AD_LOAD_FAIL, true);
}

// A load that neither succeeds nor fails counts as a failed attempt once it is overdue.
pf::Sequence AdsMax::giftLoadWatch() {
  // Each pass waits a second and i starts at 0, so a limit of 15 is reached at i == 14, after 15
  // waits. The watch ends quietly once isGiftLoading is down. If timeLoadGift is 0 at the limit,
  // the last check ends the watch without a retry.
  for (int i = 0;;) {
    co_await pf::waitSeconds(1.0f);
    if (!isGiftLoading) {
      tLoadGiftErr = 45;
      co_return;
    }
    if (i == tLoadGiftErr - 1 && timeLoadGift >= 1) {
      pf::log::info("mysdk: max rewarded load overdue after {} s", tLoadGiftErr);
      tLoadGiftErr = 45;
      timeLoadGift = 0;
      isGiftLoading = isGiftLoaded = false;
      ++GiftTryLoad;
      tryloadGift();
      co_return;
    }
    if (++i >= tLoadGiftErr) co_return;
  }
}

void AdsMax::loadGift(AdCallBack cb) {
  cbGiftLoad = std::move(cb);
  if (isGiftLoading || isGiftLoaded) return;
  GiftTryLoad = 0;
  tryloadGift();
}

bool AdsMax::getGiftLoaded() { return isGiftLoaded || (net() && sdk->isRewardedReady(giftId)); }

bool AdsMax::showGift(AdCallBack cb) {
  if (!getGiftLoaded()) return false;
  cbGiftShow = std::move(cb);
  isGiftLoaded = false;
  sdk->showRewarded(giftId);
  return true;
}

void AdsMax::onGiftEvent(const pf::AdEvent& e) {
  using K = pf::AdEventKind;
  switch (e.kind) {
    case K::Loaded:
      // Success is not reported to cbGiftLoad; it shows through getGiftLoaded.
      isGiftLoading = false;
      isGiftLoaded = true;
      timeLoadGift = 0;
      tLoadGiftErr = 45;
      GiftTryLoad = 0;
      break;
    case K::LoadFailed:
      isGiftLoading = isGiftLoaded = false;
      timeLoadGift = 0;
      tLoadGiftErr = 45;
      ++GiftTryLoad;
      tryloadGift();
      break;
    case K::Displayed:
      report(cbGiftShow, AD_SHOW, false);
      break;
    case K::Clicked:
    case K::RewardReceived:
      isRewardCom = true;
      break;
    case K::DisplayFailed:
      isGiftLoading = isGiftLoaded = false;
      if (cbGiftShow) {
        report(cbGiftShow, AD_REWARD_FAIL, false);
        report(cbGiftShow, AD_SHOW_FAIL, false);
        onGiftClose();
      }
      break;
    case K::Hidden: {
      isGiftLoading = isGiftLoaded = false;
      AdCallBack cb = std::move(cbGiftShow);
      cbGiftShow = nullptr;
      // The reward is settled at close from what earlier events left in isRewardCom, which is
      // cleared before the callbacks so that the next ad starts unpaid. The caller hears the
      // reward result before AD_CLOSE.
      const bool paid = isRewardCom;
      isRewardCom = false;
      GiftTryLoad = 0;
      report(cb, paid ? AD_REWARD_OK : AD_REWARD_FAIL, false);
      report(cb, AD_CLOSE, true);
      onGiftClose();
      break;
    }
    default:
      break;
  }
}

// --- banner (slot 0 whatever the type) ---------------------------------------------------------

void AdsMax::tryLoadBanner(int /*type*/) {
  BannerType& s = dicBanner[0];
  if (BNTryLoad < toTryLoad && net()) {
    // The slot holds a single handle, so the old banner must be destroyed before the handle is
    // overwritten.
    if (s.banner) sdk->destroyBanner(s.banner);
    // Loaded only when the network says so: until then the slot is loading.
    s.isBNLoading = true;
    s.isBNloaded = false;
    s.banner = sdk->createBanner(bannerId, pf::BannerSize::Standard, s.posBanner == 0);
    BNTryLoad = 0;
    if (s.isBNShow) {
      if (!s.isShowing) sdk->showBanner(s.banner);
      s.isShowing = true;
    } else {
      sdk->hideBanner(s.banner);
      s.isShowing = false;
    }
    return;
  }
  report(cbBanner, AD_LOAD_FAIL, true);
}

void AdsMax::loadBanner(int type, AdCallBack cb) {
  cbBanner = std::move(cb);
  if (dicBanner[0].isBNLoading) return;
  BNTryLoad = 0;
  tryLoadBanner(type);
}

bool AdsMax::showBanner(int type, int pos, AdCallBack cb) {
  BannerType& s = dicBanner[0];
  // isBNShow and posBanner are set before the load because tryLoadBanner reads them when it
  // creates the banner. A failed load is not repeated here: AD_LOAD_FAIL goes to the caller, whose
  // waterfall moves on. True means a loaded banner is on show, false that the request waits on a
  // load.
  s.isBNShow = true;
  if (s.isBNloaded) {
    if (sdk) sdk->showBanner(s.banner);
    s.isShowing = true;
    return true;
  }
  s.posBanner = pos;
  loadBanner(type, std::move(cb));
  return false;
}

bool AdsMax::showBanner(int, const AdRect&, AdCallBack cb) {
  report(cb, AD_LOAD_FAIL, true);
  return false;
}

void AdsMax::hideBanner(int /*type*/) {
  BannerType& s = dicBanner[0];
  s.isBNShow = false;
  if (sdk && s.banner) sdk->hideBanner(s.banner);
  s.isShowing = false;
}

// The SDK's banner is only hidden here; its handle stays in the slot until tryLoadBanner replaces
// it. Clearing both flags makes the next showBanner load anew.
void AdsMax::destroyBanner(int type) {
  BannerType& s = dicBanner[0];
  if (sdk && s.banner) sdk->hideBanner(s.banner);
  s.isShowing = false;
  (void)type;
  s.isBNLoading = s.isBNloaded = false;
}

void AdsMax::onBannerEvent(const pf::AdEvent& e) {
  BannerType& s = dicBanner[0];
  // A banner already replaced may still send events; its handle no longer matches, so they cannot
  // touch the new one's flags.
  if (e.banner != s.banner || e.unitId != bannerId) return;  // not this slot's banner
  if (e.kind == pf::AdEventKind::Loaded) {
    s.isBNLoading = false;
    s.isBNloaded = true;
    report(cbBanner, AD_LOAD_OK, true);
    if (AdsHelper* h = advhelper.get()) h->onBannerLoadOk(adsType);
  } else if (e.kind == pf::AdEventKind::LoadFailed) {
    s.isBNLoading = false;
    report(cbBanner, AD_LOAD_FAIL, true);
    if (AdsHelper* h = advhelper.get()) h->onBannerLoadFail(adsType);
  }
}

void AdsMax::onSdkEvent(const pf::AdEvent& e) {
  switch (e.format) {
    case pf::AdFormat::Interstitial:
      if (e.kind != pf::AdEventKind::Initialised) onFullEvent(e);
      break;
    case pf::AdFormat::Rewarded: onGiftEvent(e); break;
    case pf::AdFormat::Banner: onBannerEvent(e); break;
    case pf::AdFormat::Native: break;
  }
}
