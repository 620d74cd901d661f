#pragma once
// AdsMax: the mediation network (registry id 6), first in every default waterfall. Interstitial
// and app-open slots, a rewarded slot with its own load watchdog (15 s for the first load of a
// launch, 45 s after), one banner slot; no native ad.
#include "ads/AdsBase.h"
#include "platform/scene/Sequence.h"

class AdsMax : public AdsBase {
public:
  AdsMax() { sdkName = "max"; }

  std::string getname() const override { return "max"; }
  void tryLoadBanner(int type) override;
  void loadBanner(int type, AdCallBack cb) override;
  bool showBanner(int type, int pos, AdCallBack cb) override;
  bool showBanner(int type, const AdRect& rect, AdCallBack cb) override;
  void hideBanner(int type) override;
  void destroyBanner(int type) override;
  void tryLoadNative() override {}
  void loadNative(AdCallBack cb) override { report(cb, AD_LOAD_FAIL, true); }
  bool showNative(const AdRect&, AdCallBack cb) override {
    report(cb, AD_LOAD_FAIL, true);
    return false;
  }
  void hideNative() override {}
  void tryLoadFull(bool isSplashAds) override;
  void loadFull(bool isSplashAds, AdCallBack cb) override;
  bool showFull(bool isSplashAds, AdCallBack cb) override;
  void tryloadGift() override;
  void loadGift(AdCallBack cb) override;
  bool showGift(AdCallBack cb) override;
  void InitAds() override {}
  bool getFullLoaded(bool isSplashAds) override;
  bool getGiftLoaded() override;

protected:
  void onSdkEvent(const pf::AdEvent& e) override;

private:
  void onFullEvent(const pf::AdEvent& e);
  void onGiftEvent(const pf::AdEvent& e);
  void onBannerEvent(const pf::AdEvent& e);
  pf::Sequence giftLoadWatch();
};
