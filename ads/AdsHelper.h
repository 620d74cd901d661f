#pragma once
// AdsHelper: the one entry point through which the game asks for ads. It lives on a scene
// object of the first scene and is reached through Instance; a second one destroys its own
// object.
//
// No ad network adapter is linked into this build yet, so every request ends the honest way:
// preloads report AD_LOAD_FAIL, showFull returns false (nothing shown, the caller continues
// at once) and showGift returns -2 (no adapter had an ad). Nothing here ever reports a show
// or a reward that did not happen. The request operations are virtual so that a scripted
// facade can stand in for the networks in headless runs.
#include "platform/scene/Component.h"

#include <functional>
#include <string>

// Result codes handed to every AdCallBack; the numbers are the contract with every caller.
enum AD_State : int {
  AD_NONE = 0,
  AD_LOAD_FAIL = 1,
  AD_LOAD_OK = 2,
  AD_SHOW_FAIL = 3,
  AD_SHOW = 4,
  AD_SHOW_MISS_CB = 5,
  AD_REWARD_FAIL = 6,
  AD_REWARD_OK = 7,
  AD_CLOSE = 8,
};

// May be empty when the caller wants no report.
using AdCallBack = std::function<void(AD_State)>;

// True for the states that end an interstitial show: interstitial callers continue their flow
// on exactly these (and must tolerate receiving more than one of them).
constexpr bool isFullShowOver(AD_State s) {
  return s == AD_SHOW_FAIL || s == AD_SHOW_MISS_CB || s == AD_CLOSE;
}

class AdsHelper : public pf::Component {
public:
  static inline AdsHelper* Instance = nullptr;

  // Interstitial preload. cb gets AD_LOAD_OK or AD_LOAD_FAIL.
  virtual void loadFull4ThisTurn(bool isSplash, int level, bool ischecknumover, AdCallBack cb);
  // Rewarded preload. cb only ever hears AD_LOAD_FAIL.
  virtual void loadGift4ThisTurn(AdCallBack cb);
  // Interstitial show. True when a show was started; cb then receives its states.
  virtual bool showFull(bool isSplash, int level, const std::string& showWhere, bool ischecknumover,
                        AdCallBack cb);
  // Rewarded show: 0 started; -1 refused (cap or interval); -2 no adapter had an ad; -3 a show
  // is still flagged as running. A reward is due only on AD_REWARD_OK through cb.
  virtual int showGift(const std::string& showWhere, AdCallBack cb);

  void awake() override;
  void onDestroy() override;
};
