/*
 * Stands in for a network that has nothing to offer, answering within the call itself. Loads for
 * banner, full-screen and gift ads first store the callback in the base's slot, then report
 * AD_LOAD_FAIL through it unless the base's flags say a load is running or done. Banner and native
 * shows report the same code and return false, while full-screen and gift shows only return false.
 */
#pragma once
// AdsStart: a placeholder network (registry id 4) that never holds an ad; every load fails at
// once and every show is refused.
#include "ads/AdsBase.h"

class AdsStart : public AdsBase {
public:
  std::string getname() const override { return "start"; }
  void tryLoadBanner(int) override {}
  void loadBanner(int type, AdCallBack cb) override {
    cbBanner = std::move(cb);
    if (!dicBanner[type].isBNLoading && !dicBanner[type].isBNloaded) report(cbBanner, AD_LOAD_FAIL, true);
  }
  bool showBanner(int, int, AdCallBack cb) override { return fail(cb); }
  bool showBanner(int, const AdRect&, AdCallBack cb) override { return fail(cb); }
  void hideBanner(int type) override { dicBanner[type].isBNShow = false; }
  void destroyBanner(int) override {}
  void tryLoadNative() override {}
  void loadNative(AdCallBack cb) override { fail(cb); }
  bool showNative(const AdRect&, AdCallBack cb) override { return fail(cb); }
  void hideNative() override {}
  void tryLoadFull(bool) override {}
  void loadFull(bool isSplashAds, AdCallBack cb) override {
    // Splash and ordinary full-screen loads have separate slots and flags, so one does not hold up
    // the other.
    AdCallBack& slot = isSplashAds ? cbSplashLoad : cbFullLoad;
    slot = std::move(cb);
    const bool busy = isSplashAds ? (isSplashLoading || isSplashLoaded) : (isFullLoading || isFullLoaded);
    if (!busy) report(slot, AD_LOAD_FAIL, true);
  }
  // The callback passed in is dropped without a call: the caller learns of the refusal from the
  // return value alone.
  bool showFull(bool, AdCallBack) override {
    cbFullShow = nullptr;
    return false;
  }
  void tryloadGift() override {}
  void loadGift(AdCallBack cb) override {
    cbGiftLoad = std::move(cb);
    if (!isGiftLoading && !isGiftLoaded) report(cbGiftLoad, AD_LOAD_FAIL, true);
  }
  bool showGift(AdCallBack) override {
    cbGiftShow = nullptr;
    return false;
  }
  void InitAds() override {}
  bool getFullLoaded(bool) override { return false; }
  bool getGiftLoaded() override { return false; }

private:
  // Returns false so that a show method can report and refuse in one statement.
  static bool fail(AdCallBack& cb) {
    report(cb, AD_LOAD_FAIL, true);
    return false;
  }
};
