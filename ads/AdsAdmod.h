#pragma once
// AdsAdmod: the direct network (registry id 0), the default fallback and the only native-ad
// source. It differs from AdsMax where that network does: no "displayed" report for an
// interstitial and no display-failure event (the facade's watchdog covers both), a rewarded
// load reports AD_LOAD_OK, two real banner slots, and the native ad.
#include "ads/AdsBase.h"

class AdsAdmod : public AdsBase {
public:
  AdsAdmod() { sdkName = "admob"; }
  // Two fixed test-device identifiers carried by every load request (scene settings).
  std::string testDevice1, testDevice2;

  std::string getname() const override { return "adsmob"; }
  void tryLoadBanner(int type) override;
  void loadBanner(int type, AdCallBack cb) override;
  bool showBanner(int type, int pos, AdCallBack cb) override;
  bool showBanner(int type, const AdRect& rect, AdCallBack cb) override;
  void hideBanner(int type) override;
  void destroyBanner(int type) override;
  void tryLoadNative() override {}
  void loadNative(AdCallBack cb) override { report(cb, AD_LOAD_FAIL, true); }
  bool showNative(const AdRect& rect, AdCallBack cb) override;
  void hideNative() override;
  void tryLoadFull(bool isSplashAds) override;
  void loadFull(bool isSplashAds, AdCallBack cb) override;
  bool showFull(bool isSplashAds, AdCallBack cb) override;
  void tryloadGift() override;
  void loadGift(AdCallBack cb) override;
  bool showGift(AdCallBack cb) override;
  void InitAds() override;
  bool getFullLoaded(bool isSplashAds) override;
  bool getGiftLoaded() override;

protected:
  void onSdkEvent(const pf::AdEvent& e) override;

private:
  bool hasFullObject_ = false, hasSplashObject_ = false;
  int bannerType(int handle) const;  // the slot holding this banner, -1 for none
};
