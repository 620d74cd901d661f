/*
 * Turns load, show and hide requests into calls on the direct network's SDK, and its events back
 * into AD_State reports. A load stores the caller's callback, resets the attempt counter and hands
 * over to a try method; a LoadFailed event raises the counter and calls that method again until
 * toTryLoad is reached. The slot flags join the two halves: requests read them to avoid a second
 * load, events settle them. Events come through AdsBase on the main thread, so nothing here locks.
 */
#include "ads/AdsAdmod.h"

#include "ads/AdsHelper.h"
#include "platform/scene/Scene.h"

namespace {
// An all-blank string becomes empty. For " ab " the first kept index is 1 and the last 2, so 2 - 1
// + 1 = 2 characters are copied.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}
}  // namespace

void AdsAdmod::InitAds() {
  // Unit ids come from settings typed by hand: blanks around them would never match.
  for (std::string* id : {&appId, &bannerId, &nativeId, &splashId, &fullId, &giftId}) *id = trimmed(*id);
}

// --- interstitial and app-open ----------------------------------------------------------------

void AdsAdmod::tryLoadFull(bool isSplashAds) {
  const bool sp = useSplashSlot(isSplashAds);
  int& tries = sp ? FullSplashTryLoad : FullTryLoad;
  // With toTryLoad at 2, attempts start at counts 0 and 1; the second failure makes the count 2
  // and falls through to the report. Without a network the report comes at once.
  if (tries < toTryLoad && net()) {
    (sp ? hasSplashObject_ : hasFullObject_) = true;  // a fresh interstitial object per attempt
    (sp ? isSplashLoaded : isFullLoaded) = false;
    (sp ? isSplashLoading : isFullLoading) = true;
    sdk->loadInterstitial(sp ? splashId : fullId);
    return;
  }
  report(sp ? cbSplashLoad : cbFullLoad, AD_LOAD_FAIL, true);
}

void AdsAdmod::loadFull(bool isSplashAds, AdCallBack cb) {
  const bool sp = useSplashSlot(isSplashAds);
  (sp ? cbSplashLoad : cbFullLoad) = std::move(cb);
  // The new callback is stored before this check, so a request made during a running load takes
  // over that load's result instead of starting another.
  if (sp ? (isSplashLoading || isSplashLoaded) : (isFullLoading || isFullLoaded)) return;
  (sp ? FullSplashTryLoad : FullTryLoad) = 0;
  tryLoadFull(isSplashAds);
}

bool AdsAdmod::getFullLoaded(bool isSplashAds) {
  const bool sp = useSplashSlot(isSplashAds);
  // Until a load has been attempted on this slot the answer is no, whatever the SDK would say.
  if (!(sp ? hasSplashObject_ : hasFullObject_)) return false;
  if (sp ? isSplashLoaded : isFullLoaded) return true;
  return net() && sdk->isInterstitialReady(sp ? splashId : fullId);
}

bool AdsAdmod::showFull(bool isSplashAds, AdCallBack cb) {
  // A refusal is told by the return value alone: cb is not called, and the previous show's
  // callback is gone either way.
  cbFullShow = nullptr;
  if (!getFullLoaded(isSplashAds)) return false;
  // A shown ad is used up. The loaded flag falls before the SDK call, or the next loadFull() would
  // be turned away as already loaded.
  const bool sp = useSplashSlot(isSplashAds);
  (sp ? FullSplashTryLoad : FullTryLoad) = 0;
  (sp ? isSplashLoaded : isFullLoaded) = false;
  cbFullShow = std::move(cb);
  sdk->showInterstitial(sp ? splashId : fullId);
  return true;
}

// --- rewarded ---------------------------------------------------------------------------------

void AdsAdmod::tryloadGift() {
  if (GiftTryLoad < toTryLoad && net()) {
    isGiftLoading = true;
    isGiftLoaded = false;
    sdk->loadRewarded(giftId);
    return;
  }
  report(cbGiftLoad, AD_LOAD_FAIL, true);
}

void AdsAdmod::loadGift(AdCallBack cb) {
  cbGiftLoad = std::move(cb);
  if (isGiftLoading || isGiftLoaded) return;
  GiftTryLoad = 0;
  tryloadGift();
}

bool AdsAdmod::getGiftLoaded() { return isGiftLoaded || (net() && sdk->isRewardedReady(giftId)); }

bool AdsAdmod::showGift(AdCallBack cb) {
  // Unlike showFull(), a refusal keeps the previous callback, so a show still on screen can report
  // its reward and close.
  if (!getGiftLoaded()) return false;
  cbGiftShow = std::move(cb);
  isGiftLoaded = false;
  sdk->showRewarded(giftId);
  return true;
}

// --- banners: type 0 standard, type 1 medium rectangle -----------------------------------------

int AdsAdmod::bannerType(int handle) const {
  // Handle 0 marks a slot without a banner, so it must never match an event.
  for (const auto& [type, slot] : dicBanner)
    if (handle != 0 && slot.banner == handle) return type;
  return -1;
}

void AdsAdmod::tryLoadBanner(int type) {
  BannerType& s = dicBanner[type];
  if (BNTryLoad < toTryLoad && net()) {
    // Every attempt creates a new banner. The old one is destroyed first, as its handle is lost
    // once s.banner is overwritten.
    if (s.banner) {
      sdk->hideBanner(s.banner);
      sdk->destroyBanner(s.banner);
    }
    s.isBNLoading = true;
    s.isBNloaded = false;
    s.isBNHide = false;
    s.banner = sdk->createBanner(bannerId, type == 1 ? pf::BannerSize::MediumRectangle : pf::BannerSize::Standard,
                                 s.posBanner == 0);
    sdk->hideBanner(s.banner);  // shown once loaded, when wanted
    s.isBNHide = true;
    return;
  }
  report(cbBanner, AD_LOAD_FAIL, true);
  if (AdsHelper* h = advhelper.get()) h->onBannerLoadFail(adsType);
}

void AdsAdmod::loadBanner(int type, AdCallBack cb) {
  cbBanner = std::move(cb);
  // Only a running load stops here; a slot that is already loaded goes on and has its banner
  // replaced.
  if (dicBanner[type].isBNLoading) return;
  BNTryLoad = 0;
  tryLoadBanner(type);
}

bool AdsAdmod::showBanner(int type, int pos, AdCallBack cb) {
  BannerType& s = dicBanner[type];
  // The wish is recorded before any load, because the Loaded event reads it to decide between
  // showing and hiding.
  s.isBNShow = true;
  if (s.isBNloaded) {
    if (sdk) sdk->showBanner(s.banner);
    s.isBNHide = false;
    report(cb, AD_SHOW, true);
    return true;
  }
  s.posBanner = pos;
  loadBanner(type, std::move(cb));
  return false;
}

bool AdsAdmod::showBanner(int, const AdRect&, AdCallBack cb) {
  // Banners are placed at the top or bottom only, so a free rectangle is refused at once.
  report(cb, AD_LOAD_FAIL, true);
  return false;
}

void AdsAdmod::hideBanner(int type) {
  BannerType& s = dicBanner[type];
  // With the wish cleared, a load still running ends hidden. The banner itself is kept for the
  // next show.
  s.isBNShow = false;
  if (sdk && s.banner) sdk->hideBanner(s.banner);
  s.isBNHide = true;
}

void AdsAdmod::destroyBanner(int type) {
  BannerType& s = dicBanner[type];
  if (sdk && s.banner) {
    sdk->hideBanner(s.banner);
    sdk->destroyBanner(s.banner);
  }
  // Once the handle is 0, late events for the destroyed banner match no slot in bannerType().
  s.banner = 0;
  s.isBNHide = true;
  s.isBNLoading = s.isBNloaded = false;
}

// --- native -----------------------------------------------------------------------------------

bool AdsAdmod::showNative(const AdRect& rect, AdCallBack cb) {
  cbNative = std::move(cb);
  if (net())
    sdk->showNative(nativeId, screenRect(rect));
  else
    report(cbNative, AD_LOAD_FAIL, true);
  // False in every case: the outcome arrives through cbNative.
  return false;
}

void AdsAdmod::hideNative() {
  if (sdk) sdk->hideNative();
}

// --- events -----------------------------------------------------------------------------------

void AdsAdmod::onSdkEvent(const pf::AdEvent& e) {
  using K = pf::AdEventKind;
  switch (e.format) {
    case pf::AdFormat::Interstitial: {
      const bool sp = e.unitId != fullId;
      if (e.kind == K::Loaded) {
        (sp ? FullSplashTryLoad : FullTryLoad) = 0;
        (sp ? isSplashLoading : isFullLoading) = false;
        (sp ? isSplashLoaded : isFullLoaded) = true;
        report(sp ? cbSplashLoad : cbFullLoad, AD_LOAD_OK, true);
      } else if (e.kind == K::LoadFailed) {
        (sp ? isSplashLoaded : isFullLoaded) = false;
        (sp ? isSplashLoading : isFullLoading) = false;
        ++(sp ? FullSplashTryLoad : FullTryLoad);
        tryLoadFull(sp);
      } else if (e.kind == K::Hidden) {
        isFullLoading = false;
        // The callback is moved out first, because it may start another show and store a new one
        // in cbFullShow.
        AdCallBack cb = std::move(cbFullShow);
        cbFullShow = nullptr;
        FullTryLoad = 0;
        report(cb, AD_CLOSE, true);
        onFullClose();
      }
      // This network reports neither "displayed" nor a display failure for interstitials.
      break;
    }
    case pf::AdFormat::Rewarded:
      switch (e.kind) {
        case K::Loaded:
          isGiftLoading = false;
          isGiftLoaded = true;
          GiftTryLoad = 0;
          report(cbGiftLoad, AD_LOAD_OK, true);
          break;
        case K::LoadFailed:
          isGiftLoading = isGiftLoaded = false;
          ++GiftTryLoad;
          tryloadGift();
          break;
        case K::Displayed:
          GiftTryLoad = 0;
          // Not forgotten here: the same callback still has to hear the reward result and the
          // close.
          report(cbGiftShow, AD_SHOW, false);
          break;
        case K::DisplayFailed:
          GiftTryLoad = 0;  // no report: the facade's watchdog ends the show
          break;
        case K::RewardReceived:
          // Only noted; the Hidden event turns it into AD_REWARD_OK or AD_REWARD_FAIL, followed by
          // AD_CLOSE.
          isRewardCom = true;
          break;
        case K::Hidden: {
          isGiftLoading = isGiftLoaded = false;
          AdCallBack cb = std::move(cbGiftShow);
          cbGiftShow = nullptr;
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
      break;
    case pf::AdFormat::Banner: {
      const int type = bannerType(e.banner);
      if (type < 0 || e.unitId != bannerId) return;  // an unknown banner is ignored
      BannerType& s = dicBanner[type];
      if (e.kind == K::Loaded) {
        s.isBNloaded = true;
        s.isBNLoading = false;
        BNTryLoad = 0;
        if (s.isBNShow) {
          if (s.isBNHide) sdk->showBanner(s.banner);
          s.isBNHide = false;
        } else {
          sdk->hideBanner(s.banner);
          s.isBNHide = true;
        }
        report(cbBanner, AD_LOAD_OK, true);
        if (AdsHelper* h = advhelper.get()) h->onBannerLoadOk(adsType);
      } else if (e.kind == K::LoadFailed && s.isBNLoading) {
        // A failure with no load pending never gets here, so a loaded banner stays. The flag falls
        // before the retry; at the attempt limit it then stays false and a later loadBanner() can
        // start.
        s.isBNLoading = false;
        ++BNTryLoad;
        tryLoadBanner(type);
      }
      break;
    }
    case pf::AdFormat::Native:
      if (e.kind == K::Loaded) report(cbNative, AD_LOAD_OK, true);
      if (e.kind == K::LoadFailed) report(cbNative, AD_LOAD_FAIL, true);
      break;
  }
}
