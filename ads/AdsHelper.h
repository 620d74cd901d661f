#pragma once
// AdsHelper: the one entry point through which the game asks for ads (interstitials "full",
// rewarded "gift", banners, the native ad, the app-open interstitial). It lives on a scene
// object of the first scene and is reached through Instance; a second one destroys its own
// object.
//
// The facade never talks to a network: it orders the registered adapters (AdsBase) into one
// waterfall per format from the active placement rules (ObjectAdsCf), decides whether a
// request may go ahead (daily caps, intervals, the first level, every Nth call, the ad-free
// window), forwards adapter results to the caller and guards shows that never report back
// with a 3-second watchdog on game time. Main thread only.
//
// Every caller hears the end of what it asked for: a request that replaces a pending one tells
// the replaced caller AD_LOAD_FAIL (loads) or AD_SHOW_FAIL (a show not yet over), and a show's
// later states reach only the caller that started it. The request operations are virtual so a
// scripted facade can stand in for the networks in tests.
#include "ads/AdsTypes.h"
#include "ads/ObjectAdsCf.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AdsBase;
namespace pf {
class UIButton;
}

class AdsHelper : public pf::Component {
public:
  static inline AdsHelper* Instance = nullptr;

  // The backend's ad log for every started show (isGift: rewarded, else interstitial; where:
  // the placement). Filled by the app for a play session; unset, nothing is sent.
  struct Hooks {
    std::function<void(bool isGift, const std::string& where)> logAds;
  };
  static inline Hooks hooks;

  // Scene settings. Registry references by id (0 adsAdmob, 4 adsStart, 6 adsApplovinMax, ...):
  // entered into listAds when the facade wakes; registerAdapter adds one later.
  std::map<int, pf::Ref<AdsBase>> adapterSettings;
  bool isFullLoadStart = true;
  bool isGiftLoadStart = true;
  bool isFullLoadWhenClose = true;
  bool isGiftLoadWhenClose = true;
  int typeShowAnd = 1;  // app-open: 1 the facade's interstitial, 0 the plug-in's own
  int LowPoint4LogVipAds = 15;
  int StepPoint4LogVipAds = 5;

  // Interstitial preload. cb gets AD_LOAD_OK or AD_LOAD_FAIL.
  virtual void loadFull4ThisTurn(bool isSplash, int level, bool ischecknumover, AdCallBack cb);
  // Rewarded preload. cb only ever hears AD_LOAD_FAIL (nothing at all when today's cap is used).
  virtual void loadGift4ThisTurn(AdCallBack cb);
  // Interstitial show. True when a show was started; cb then receives its states.
  virtual bool showFull(bool isSplash, int level, const std::string& showWhere, bool ischecknumover,
                        AdCallBack cb);
  // Rewarded show: 0 started; -1 refused (cap or interval); -2 no adapter had an ad; -3 a show
  // is still flagged as running. A reward is due only on AD_REWARD_OK through cb.
  virtual int showGift(const std::string& showWhere, AdCallBack cb);

  bool isGift4Show(bool isAll) const;
  bool isFull4Show(bool isOpenAds, bool isAll) const;
  int checkShowFull(bool isSplash, int level) const;  // 1 go, 0 level, -1 cap, 2 interval
  int checkShowGift() const;                          // 1 go, -1 cap, 2 interval

  // Banners: type 0 standard, 1 medium rectangle; location 0 top centre, else bottom centre.
  void showBanner(int type, int location);
  void hideBanner(int type);
  void destroyBanner(int type);
  void onBannerLoadOk(int adsType);
  void onBannerLoadFail(int adsType);
  // The native ad in a screen rectangle.
  void showNative(const AdRect& rect);
  void hideNative();
  // The house banner on a button: its link on click, made interactive once a picture is set.
  void showMyBanner(pf::UIButton& button);
  void initMyBanner();

  // App-open interstitial: preload one second after start, the plug-in's request, the game's.
  void loadAppOpenAdFull();
  void showOpenAds();
  void showAppOpenAd();

  void registerAdapter(int id, AdsBase* adapter);
  // Selects the region rules for the device's country (GameHelper.countryCode, lower case;
  // empty or unknown: "default"). The country is kept for the next region table.
  void configWithRegion(const std::string& countryCode);
  void configWithRegion();
  // Replaces the region map (remote configuration) and selects the device's region.
  void setRegionConfigs(std::map<std::string, ObjectAdsCf> regions);
  void reinit();
  void changeCfUseVessaMainCB();
  void setStartTimeNoAds();
  bool isNoAdsTime() const;

  const ObjectAdsCf& config() const { return *currConfig; }
  bool adsShowing() const { return isAdsShowing; }
  int fullShowsLeftToday() const { return countFullShowOfDay; }
  int giftShowsLeftToday() const { return countGiftShowOfDay; }
  // Counted for run summaries: shows handed to an adapter, rewarded ads that paid.
  int adsShownCount() const { return adsShown_; }
  int rewardsPaidCount() const { return rewardsPaid_; }
  bool bannerWanted() const { return isShowBanner; }
  int bannerLocation() const { return bnLocation; }
  int bannerStatus() const { return statusLoadBanner; }
  const std::string& houseBannerImage() const { return imgBanner; }
  const std::string& houseBannerLink() const { return actionBanner; }

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  using AdList = std::vector<pf::Ref<AdsBase>>;
  // A show's caller: its states go here until the show is over; replaced callers are detached.
  struct ShowReport {
    AdCallBack cb;
    bool over = false;   // an end state (close, failure, missed callback) was delivered
    bool isGift = false;
  };

  void checkDailyCaps();
  void fillList(AdList& out, const std::vector<int>& ids) const;
  void initListBN();
  void initListFull();
  void initListGift();
  void initListNative();
  int numOver(int level) const { return currConfig->numOverFor(level); }

  void loadFullCircle(bool isSplash);
  void loadGiftCircle();
  bool showFullCircle(bool isSplash, const std::shared_ptr<ShowReport>& report);
  bool showGiftCircle(const std::shared_ptr<ShowReport>& report);
  void forgetLoad(AdCallBack& pending);
  void forgetShow(std::shared_ptr<ShowReport>& pending);
  void forwardShow(const std::shared_ptr<ShowReport>& report, AD_State s);
  void setTimeShowFull();
  void subCountShowFull();
  void subCountShowGift();
  void checkValuePoints();
  void waitCheckCbFullErr();
  void waitCheckCbGiftErr();
  void showBNCircle(int type);
  void refreshBanner();
  void showNativeStep();

  std::map<int, pf::Ref<AdsBase>> listAds;
  std::map<std::string, ObjectAdsCf> adsConfigAllRegion;
  std::unique_ptr<ObjectAdsCf> currConfig;
  AdList listStepShowBNCircle, listStepShowBNRe, listStepShowFullCircle, listStepShowFullRe,
      listStepShowGiftCircle, listStepShowGiftRe, listStepShowNative;
  int idxBNShowCircle = 0, idxFullShowCircle = 0, idxGiftShowCircle = 0;

  int countFullShowOfDay = 0, countGiftShowOfDay = 0;
  int64_t tFullShow = 0, tGiftShow = 0, tShowGift4CheckContinue = 0;
  int deltaloverCountFull = 100;
  int idxFullLoad = 0, stepFullLoad = 0, countFullLoad = 0;
  int idxGiftLoad = 0, stepGiftLoad = 0, countGiftLoad = 0;
  int idxBNLoad = 0, stepBNLoad = 0, countBNLoad = 0;
  bool isAdsShowing = false;
  bool fullIsloadWhenErr = false, giftIsloadWhenErr = false;
  bool isFullCallMissCB = true, isGiftCallMissCB = true;
  int isUseVessaMainThreadinCb = 1;

  AdCallBack _cbFullLoad, _cbGiftLoad;
  std::shared_ptr<ShowReport> _cbFullShow, _cbGiftShow;

  bool isShowBanner = false;
  int typeBn = -1, typeBnShowing = -1, bnLocation = 0;
  int statusLoadBanner = 0;
  int64_t tbnLoadOk = 0, tbnLoadFail = 0;
  bool isCallReloadBanner = false;
  int currBannerShow = -1;
  std::string imgBanner, actionBanner;
  int stateMybanner = 0;
  AdRect posNative;
  bool isShowNatie = false;
  int idxNative = 0;
  bool openAdsFirst_ = true;  // the plug-in's first app-open request of the process
  std::string deviceCountry_;  // the last country the device helper gave

  int adsShown_ = 0, rewardsPaid_ = 0;
};
