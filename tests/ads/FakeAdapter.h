#pragma once
// An adapter the test drives by hand: it holds an ad when told to, keeps the facade's load and
// show reports, and records every call the facade makes, in order ("6:loadFull", ...).
#include "ads/AdsBase.h"

#include <string>
#include <vector>

class FakeAdapter : public AdsBase {
public:
  std::vector<std::string>* calls = nullptr;  // shared by the adapters of a test
  bool fullReady = false, giftReady = false;
  bool answerLoads = true;  // false: loads are kept, never answered

  std::string getname() const override { return "fake"; }
  void tryLoadBanner(int) override {}
  void loadBanner(int, AdCallBack cb) override { cbBanner = std::move(cb); }
  bool showBanner(int type, int pos, AdCallBack cb) override {
    note("showBanner");
    dicBanner[type].posBanner = pos;
    cbBanner = std::move(cb);
    return false;
  }
  bool showBanner(int, const AdRect&, AdCallBack cb) override {
    if (cb) cb(AD_LOAD_FAIL);
    return false;
  }
  void hideBanner(int) override { note("hideBanner"); }
  void destroyBanner(int) override { note("destroyBanner"); }
  void tryLoadNative() override {}
  void loadNative(AdCallBack) override {}
  bool showNative(const AdRect&, AdCallBack cb) override {
    note("showNative");
    cbNative = std::move(cb);
    return false;
  }
  void hideNative() override { note("hideNative"); }
  void tryLoadFull(bool) override {}
  void loadFull(bool, AdCallBack cb) override {
    note("loadFull");
    cbFullLoad = std::move(cb);
  }
  bool showFull(bool, AdCallBack cb) override {
    if (!fullReady) return false;
    note("showFull");
    fullReady = false;
    cbFullShow = std::move(cb);
    return true;
  }
  void tryloadGift() override {}
  void loadGift(AdCallBack cb) override {
    note("loadGift");
    cbGiftLoad = std::move(cb);
  }
  bool showGift(AdCallBack cb) override {
    if (!giftReady) return false;
    note("showGift");
    giftReady = false;
    cbGiftShow = std::move(cb);
    return true;
  }
  void InitAds() override {}
  bool getFullLoaded(bool) override {
    note("ready?");
    return fullReady;
  }
  bool getGiftLoaded() override { return giftReady; }

  // The network's answers, as the adapter would pass them on.
  void fullLoad(AD_State s) { report(cbFullLoad, s, true); }
  void giftLoad(AD_State s) { report(cbGiftLoad, s, true); }
  void full(AD_State s) { report(cbFullShow, s, false); }
  void gift(AD_State s) { report(cbGiftShow, s, false); }
  void banner(AD_State s) { report(cbBanner, s, true); }

private:
  void note(const char* what) {
    if (calls) calls->push_back(std::to_string(adsType) + ":" + what);
  }
};
