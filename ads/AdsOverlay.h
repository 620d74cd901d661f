#pragma once
// What the simulated networks put on screen, drawn above the game: a full-screen interstitial
// or rewarded ad with its countdown and close button, the banner strip, the native ad in its
// rectangle. The close button is the viewer's: a rewarded ad closed before its countdown ends
// pays nothing. Headless, a viewer policy stands in for the player.
#include "ads/AdCreative.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <cstdint>
#include <string>

class AdNetworks;
namespace pf {
class UIText;
struct Screen;
}

class AdsOverlay : public pf::Component {
public:
  static inline AdsOverlay* Instance = nullptr;

  // WatchToEnd closes with the X once the countdown is over, as a person would: at once when
  // the reward came, else after REWARD_WAIT_SEC more (a rewarded ad that does not pay).
  enum class Viewer { Player, WatchToEnd, CloseAtOnce };
  static constexpr float REWARD_WAIT_SEC = 1.0f;

  AdNetworks* networks = nullptr;  // not owned; outlives the scene
  Viewer viewer = Viewer::Player;
  // Density-independent units across the screen's short side (a phone is 360 wide).
  static constexpr float DP_ACROSS = 360.0f;
  static constexpr float STANDARD_BANNER_DP = 50.0f;  // a standard banner's height
  static float dpPx(const pf::Screen& s);              // screen pixels per dp
  // Screen pixels a standard top banner covers on this screen, below the notch.
  static float standardBannerPx(const pf::Screen& s);

  // Screen pixels the top banner covers now (0 without one): the HUD moves down by this.
  float topInsetPx() const { return topInsetPx_; }
  bool fullScreenShown() const;
  // Seconds until the countdown of the ad on screen ends (0 when over or none).
  float countdownLeftSec() const;
  // Seconds since that countdown ended (negative before, 0 without an ad).
  float sinceCountdownSec() const;
  // The close button, as the player presses it.
  void pressClose();

  uint32_t ticks() const override { return pf::TickLateUpdate; }
  void awake() override;
  void lateUpdate() override;
  void onDestroy() override;

private:
  pf::ObjectRef full_, closeButton_, banner_, native_;
  pf::UIText* title_ = nullptr;
  pf::UIText* countdown_ = nullptr;
  pf::UIText* hint_ = nullptr;
  pf::UIText* closeLabel_ = nullptr;
  pf::ObjectRef card_;
  adcreative::Texts bannerTexts_, nativeTexts_, cardTexts_;
  int textsRevision_ = -1;
  std::string bannerNetwork_;
  float topInsetPx_ = 0.0f;
};
