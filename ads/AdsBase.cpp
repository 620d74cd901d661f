/*
 * Holds what the network adapters share: slot setup from the Android ids, a single subscription to
 * the SDK, and the hop that carries each SDK event to the main thread. awake() must run before any
 * event arrives, as deliver() uses the queue and self reference set there.
 */
#include "ads/AdsBase.h"

#include "ads/AdsHelper.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

void AdsBase::awake() {
  queue_ = &scene().mainThread();
  self_ = this;
  appId = android_app_id;
  bannerId = android_bn_id;
  nativeId = android_native_id;
  splashId = android_splash_id;
  fullId = android_full_id;
  giftId = android_gift_id;
  isFullLoading = isFullLoaded = false;
  timeLoadGift = 0;
  isGiftLoading = isGiftLoaded = false;
  dicBanner[0] = BannerType{};
  dicBanner[1] = BannerType{};
  InitAds();
}

void AdsBase::onFullClose() {
  // Level 100 is only compared with fullLevelStart here, since the false after it skips the
  // numOver() test.
  if (AdsHelper* h = advhelper.get(); h && h->isFullLoadWhenClose)
    h->loadFull4ThisTurn(false, 100, false, nullptr);
}

void AdsBase::onGiftClose() {
  if (AdsHelper* h = advhelper.get(); h && h->isGiftLoadWhenClose) h->loadGift4ThisTurn(nullptr);
}

void AdsBase::deliver(std::function<void(AdsBase&)> fn) {
  queue_->enqueue([self = self_, fn = std::move(fn)] {
    if (AdsBase* a = self.get()) fn(*a);
  });
}

void AdsBase::report(AdCallBack& cb, AD_State s, bool forget) {
  // A forgotten callback is moved out and its slot emptied before the call, so a callback that
  // starts a new request can store a successor without having it wiped.
  AdCallBack c = forget ? std::move(cb) : cb;
  if (forget) cb = nullptr;
  if (c) c(s);
}

pf::AdNetwork* AdsBase::net() {
  if (!sdk && !sdkName.empty()) sdk = pf::adNetwork(sdkName);
  if (sdk && !listening_) {
    sdk->setListener(this);
    listening_ = true;
  }
  return sdk;
}

void AdsBase::start() {
  if (net())
    sdk->initialise(appId);
  else if (!sdkName.empty())
    pf::log::warn("mysdk: {}: no ad network {} in this build; it never has an ad", getname(), sdkName);
}

void AdsBase::onDestroy() {
  if (sdk && listening_) sdk->setListener(nullptr);
  listening_ = false;
}

void AdsBase::onAdEvent(const pf::AdEvent& e) {
  deliver([e](AdsBase& a) { a.onSdkEvent(e); });
}
