#pragma once
// AdsBase: one ad network behind the operations the facade calls. Each slot (interstitial,
// app-open "splash", rewarded, two banner types, native) reports through AdCallBack.
//
// Threads: a network's SDK calls back on its own thread. Every adapter hands each SDK event
// whole to the scene's main-thread queue (deliver()), so its flags and the facade only ever
// change on the main thread and an adapter destroyed meanwhile is simply skipped.
#include "ads/AdsTypes.h"
#include "platform/ads/AdNetwork.h"
#include "platform/scene/Component.h"
#include "platform/scene/MainThreadQueue.h"
#include "platform/scene/ObjectRef.h"

#include <functional>
#include <map>
#include <string>

class AdsHelper;

// One banner slot: 0 = standard banner, 1 = medium rectangle.
struct BannerType {
  bool isBNLoading = false;
  bool isBNloaded = false;
  bool isBNShow = false;  // the facade wants it visible
  bool isBNHide = false;  // hidden at the network
  bool isBNHasLoaded = false;
  int posBanner = 0;      // 0 = top centre, otherwise bottom centre
  int banner = 0;         // the network's banner handle (0: none)
  int typeSize = 0;
  bool isShowing = false;
};

class AdsBase : public pf::Component, public pf::AdNetworkListener {
public:
  // The network this adapter drives; when null at start it is looked up by sdkName.
  pf::AdNetwork* sdk = nullptr;
  std::string sdkName;
  pf::Ref<AdsHelper> advhelper;
  int toTryLoad = 2;
  int adsType = 0;
  std::string android_app_id, android_bn_id, android_native_id, android_splash_id, android_full_id,
      android_gift_id;
  std::string appId, bannerId, nativeId, splashId, fullId, giftId;

  int BNTryLoad = 0;
  std::map<int, BannerType> dicBanner;
  AdCallBack cbBanner;
  AdCallBack cbNative;

  bool isFullLoading = false, isSplashLoading = false;
  bool isFullLoaded = false, isSplashLoaded = false;
  int FullTryLoad = 0, FullSplashTryLoad = 0;
  AdCallBack cbSplashLoad, cbFullLoad, cbFullShow;

  bool isGiftLoading = false;
  bool isGiftLoaded = false;
  int64_t timeLoadGift = 0;  // epoch ms of the running rewarded load (0: no watch)
  int tLoadGiftErr = 15;     // s
  int GiftTryLoad = 0;
  bool isRewardCom = false;
  AdCallBack cbGiftLoad, cbGiftShow;

  virtual std::string getname() const = 0;
  virtual void tryLoadBanner(int type) = 0;
  virtual void loadBanner(int type, AdCallBack cb) = 0;
  virtual bool showBanner(int type, int pos, AdCallBack cb) = 0;
  virtual bool showBanner(int type, const AdRect& rect, AdCallBack cb) = 0;
  virtual void hideBanner(int type) = 0;
  virtual void destroyBanner(int type) = 0;
  virtual void tryLoadNative() = 0;
  virtual void loadNative(AdCallBack cb) = 0;
  virtual bool showNative(const AdRect& rect, AdCallBack cb) = 0;
  virtual void hideNative() = 0;
  virtual void tryLoadFull(bool isSplashAds) = 0;
  virtual void loadFull(bool isSplashAds, AdCallBack cb) = 0;
  virtual bool showFull(bool isSplashAds, AdCallBack cb) = 0;
  virtual void tryloadGift() = 0;
  virtual void loadGift(AdCallBack cb) = 0;
  virtual bool showGift(AdCallBack cb) = 0;
  virtual void InitAds() = 0;
  virtual bool getFullLoaded(bool isSplashAds) { return isSplashAds ? isSplashLoaded : isFullLoaded; }
  virtual bool getGiftLoaded() { return isGiftLoaded; }

  // Close hooks: the facade's preload-on-close settings.
  void onFullClose();
  void onGiftClose();

  // Copies the Android identifiers into the working ones, clears the slots, makes banner slots
  // 0 and 1, then InitAds(). Subclasses that override awake() call this first.
  void awake() override;
  // Subscribes to the network (sdk, else the one named sdkName) and initialises it.
  void start() override;
  // Unsubscribes: no network event reaches a destroyed adapter.
  void onDestroy() override;

  // Network thread: the whole event goes to the main loop, where onSdkEvent handles it.
  void onAdEvent(const pf::AdEvent& e) final;

protected:
  // Main thread, in the frame after the network sent the event.
  virtual void onSdkEvent(const pf::AdEvent&) {}
  // The network, subscribed to on first use; nullptr when this build has none.
  pf::AdNetwork* net();
  static pf::AdScreenRect screenRect(const AdRect& r) { return {r.x, r.y, r.width, r.height}; }
  // The splash slot only for a real app-open unit (more than 9 characters); otherwise the
  // interstitial slot serves the request.
  bool useSplashSlot(bool isSplashAds) const { return isSplashAds && splashId.size() > 9; }
  // Runs fn on the main thread in the next frame, if this adapter still exists then. Safe to
  // call from any thread once awake() has run.
  void deliver(std::function<void(AdsBase&)> fn);
  static void report(AdCallBack& cb, AD_State s, bool forget);

private:
  pf::MainThreadQueue* queue_ = nullptr;  // the scene's; outlives every adapter of the scene
  pf::Ref<AdsBase> self_;
  bool listening_ = false;
};
