#pragma once
// The ad result contract shared by the facade, its adapters and every game caller.
#include <functional>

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

// Declared beside the facade and consulted by nothing; only the registry ids count.
enum AD_TYPE : int { TYPE_ADMODE = 0, TYPE_FB = 1, TYPE_IRON = 2, TYPE_VESSA = 3, TYPE_START = 4 };
enum ADJUST_ADS_event : int { Event_ShowFUll = 0, Event_ShowGift = 1 };
enum App_Open_ad_Orien : int { Orien_Portraid = 0, Orien_Landscape = 1 };

// A screen rectangle in pixels, origin top left.
struct AdRect {
  float x = 0, y = 0, width = 0, height = 0;
};
