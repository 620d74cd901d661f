#pragma once
// The seam to an ad network SDK: what the game's adapters call, and the events the network
// sends back. A network works on its own thread and calls its listener from there, as phone
// SDKs do; the listener must hand the event to the main loop. After setListener(nullptr)
// returns no listener call is running or will start.
//
// SimAdNetwork (SimAdNetwork.h) is the desktop network; a phone build puts the real SDKs
// behind the same calls.
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

enum class AdFormat : int { Interstitial, Rewarded, Banner, Native };

enum class AdEventKind : int {
  Initialised,
  Loaded,
  LoadFailed,
  Displayed,
  DisplayFailed,
  Hidden,   // closed by the viewer
  Clicked,
  RewardReceived,
};

struct AdEvent {
  AdFormat format = AdFormat::Interstitial;
  AdEventKind kind = AdEventKind::Loaded;
  std::string unitId;
  int banner = 0;  // banner handle for banner events
  std::string error;
};

class AdNetworkListener {
public:
  virtual ~AdNetworkListener() = default;
  // Called on the network's thread.
  virtual void onAdEvent(const AdEvent& e) = 0;
};

enum class BannerSize : int { Standard, MediumRectangle };

struct AdScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class AdNetwork {
public:
  virtual ~AdNetwork() = default;
  virtual const std::string& name() const = 0;

  virtual void setListener(AdNetworkListener* listener) = 0;
  virtual void initialise(std::string_view appKey) = 0;

  // Interstitial and app-open units share these calls; the unit id tells them apart.
  virtual void loadInterstitial(std::string_view unit) = 0;
  virtual bool isInterstitialReady(std::string_view unit) const = 0;
  virtual void showInterstitial(std::string_view unit) = 0;

  virtual void loadRewarded(std::string_view unit) = 0;
  virtual bool isRewardedReady(std::string_view unit) const = 0;
  virtual void showRewarded(std::string_view unit) = 0;

  // A banner starts loading when created; handles are never 0.
  virtual int createBanner(std::string_view unit, BannerSize size, bool top) = 0;
  virtual void showBanner(int banner) = 0;
  virtual void hideBanner(int banner) = 0;
  virtual void destroyBanner(int banner) = 0;

  // A native ad loads and then shows in the rectangle (screen pixels).
  virtual void showNative(std::string_view unit, const AdScreenRect& rect) = 0;
  virtual void hideNative() = 0;
};

// Networks by name ("max", "admob"), installed by the front end; nullptr when there is none.
// Not owned. Main thread only.
AdNetwork* adNetwork(std::string_view name);
void setAdNetwork(std::string_view name, AdNetwork* network);

}  // namespace pf
