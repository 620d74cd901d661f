#pragma once
// A simulated ad network for the desktop and tests. It behaves like a phone SDK: requests are
// answered later, from its own thread, after a load latency; ads fill at a given rate, may fail
// to display, and some callbacks never arrive. What it shows is read by the on-screen overlay
// (screen()), and the viewer closes it (closeAd()).
//
// Time and chance are the caller's: advanceTo(ms) moves the network's clock (the front end
// passes the game's wall clock each frame) and the generator is seeded, so a run with the same
// seed and clock makes the same draws. settle() waits until every answer due by now has been
// sent, which makes the frame an answer reaches the game repeatable too.
//
// Single-thread mode (threaded = false; the browser build's default, which has no threads):
// no worker runs; advanceTo() and settle() send what is due on the calling thread, so with the
// same seed and clock the game receives the same answers in the same frames as the threaded
// network with settle on.
#include "platform/ads/AdNetwork.h"
#include "platform/core/Random.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pf {

struct AdNetworkBehaviour {
  float fillRate = 1.0f;         // share of loads that get an ad
  int loadLatencyMinMs = 300;
  int loadLatencyMaxMs = 900;
  float displayFailRate = 0.0f;  // share of shows that fail to display
  float lostCallbackRate = 0.0f; // share of load answers and closes that never arrive
  float rewardCompletion = 1.0f; // share of rewarded ads watched to the end that pay
  float adSeconds = 5.0f;        // countdown before an ad may be closed / pays its reward
  int bannerWidth = 320, bannerHeight = 50;  // density-independent units
  int mrecWidth = 300, mrecHeight = 250;
};

// Reads one network's behaviour from a settings document: {"max": {...}, "admob": {...}}.
// Missing members keep the healthy defaults; a malformed document or member is logged once
// ("mysdk: ") and the defaults apply.
AdNetworkBehaviour parseAdNetworkBehaviour(const std::string& json, std::string_view network);

#ifdef __EMSCRIPTEN__
inline constexpr bool kSimAdNetworkThreaded = false;
#else
inline constexpr bool kSimAdNetworkThreaded = true;
#endif

struct SimAdNetworkDef {
  std::string name = "max";
  AdNetworkBehaviour behaviour{};
  uint32_t seed = 1;
  bool threaded = kSimAdNetworkThreaded;  // false: answers are sent from advanceTo()/settle()
};

class SimAdNetwork final : public AdNetwork {
public:
  // What the network has on screen now.
  struct FullScreenAd {
    std::string unit;
    bool rewarded = false;
    int64_t shownAtMs = 0;
    float adSeconds = 5.0f;
    bool rewardPaid = false;  // the reward event was sent
  };
  struct BannerView {
    int handle = 0;
    BannerSize size = BannerSize::Standard;
    bool top = true;
    int width = 0, height = 0;
  };
  struct Screen {
    std::optional<FullScreenAd> full;
    std::vector<BannerView> banners;  // loaded and visible
    std::optional<AdScreenRect> native;
  };

  explicit SimAdNetwork(SimAdNetworkDef def = {});
  ~SimAdNetwork() override;
  SimAdNetwork(const SimAdNetwork&) = delete;
  SimAdNetwork& operator=(const SimAdNetwork&) = delete;

  const std::string& name() const override { return def_.name; }
  void setListener(AdNetworkListener* listener) override;
  void initialise(std::string_view appKey) override;
  void loadInterstitial(std::string_view unit) override;
  bool isInterstitialReady(std::string_view unit) const override;
  void showInterstitial(std::string_view unit) override;
  void loadRewarded(std::string_view unit) override;
  bool isRewardedReady(std::string_view unit) const override;
  void showRewarded(std::string_view unit) override;
  int createBanner(std::string_view unit, BannerSize size, bool top) override;
  void showBanner(int banner) override;
  void hideBanner(int banner) override;
  void destroyBanner(int banner) override;
  void showNative(std::string_view unit, const AdScreenRect& rect) override;
  void hideNative() override;

  // The viewer's close button. A rewarded ad closed before its countdown ends pays nothing.
  void closeAd();
  // The viewer taps the ad.
  void clickAd();
  Screen screen() const;
  const AdNetworkBehaviour& behaviour() const { return def_.behaviour; }

  void advanceTo(int64_t nowMs);
  // Blocks until every event due by the current time has been sent to the listener.
  void settle();
  int64_t nowMs() const;
  // Events sent so far (for tests and the run summary).
  int eventsSent() const;

private:
  // Due time and order of request -> what to do then, run on the worker under the lock; it
  // returns the event to send, if any.
  using Fire = std::function<std::optional<AdEvent>()>;
  struct Banner {
    std::string unit;
    BannerSize size;
    bool top;
    bool loaded = false, visible = false;
  };
  void run();
  // Sends the earliest due event, if any; lock held on entry and on return.
  bool fireDue(std::unique_lock<std::mutex>& lock);
  void drainDue();  // single-thread mode: everything due by now, on the calling thread
  void schedule(int64_t delayMs, Fire fire);  // lock held
  int latency();                                                                   // lock held
  bool roll(float chance);                                                         // lock held
  void loadSlot(std::map<std::string, bool, std::less<>>& ready, AdFormat f, std::string unit);
  void show(AdFormat f, std::string unit);

  SimAdNetworkDef def_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::map<std::pair<int64_t, uint64_t>, Fire> pending_;
  uint64_t seq_ = 0;
  int64_t now_ = 0;
  bool stop_ = false;
  bool busy_ = false;
  int sent_ = 0;
  Rng rng_;
  std::map<std::string, bool, std::less<>> interstitialReady_, rewardedReady_;
  std::optional<FullScreenAd> full_;
  uint64_t showSerial_ = 0;
  std::map<int, Banner> banners_;
  int nextBanner_ = 1;
  std::optional<AdScreenRect> native_;

  std::mutex listenerMutex_;  // held while a listener call runs
  AdNetworkListener* listener_ = nullptr;
  std::thread worker_;
};

}  // namespace pf
