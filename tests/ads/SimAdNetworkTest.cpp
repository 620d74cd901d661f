// The simulated network on its own: answers come later, from its thread, as its settings say.
#include "platform/ads/SimAdNetwork.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

struct Recorder : pf::AdNetworkListener {
  void onAdEvent(const pf::AdEvent& e) override {
    std::lock_guard l(m);
    kinds.push_back(e.kind);
    offMain += std::this_thread::get_id() == main ? 0 : 1;
  }
  std::vector<pf::AdEventKind> take() {
    std::lock_guard l(m);
    return std::exchange(kinds, {});
  }
  std::mutex m;
  std::vector<pf::AdEventKind> kinds;
  int offMain = 0;
  std::thread::id main = std::this_thread::get_id();
};

using K = pf::AdEventKind;
using Kinds = std::vector<K>;

struct Net {
  explicit Net(pf::AdNetworkBehaviour b = {}) : net({.name = "max", .behaviour = b, .seed = 3}) {
    net.setListener(&rec);
  }
  ~Net() { net.setListener(nullptr); }
  Kinds at(int64_t ms) {
    net.advanceTo(ms);
    net.settle();
    return rec.take();
  }
  Recorder rec;
  pf::SimAdNetwork net;
};

TEST(SimAdNetwork, LoadsAnswerAfterTheirLatencyFromTheNetworkThread) {
  pf::AdNetworkBehaviour b;
  b.loadLatencyMinMs = b.loadLatencyMaxMs = 500;
  Net n(b);
  n.net.loadInterstitial("u");
  EXPECT_TRUE(n.at(499).empty());
  EXPECT_FALSE(n.net.isInterstitialReady("u"));
  EXPECT_EQ(n.at(500), Kinds{K::Loaded});
  EXPECT_TRUE(n.net.isInterstitialReady("u"));
  EXPECT_EQ(n.rec.offMain, 1);
}

TEST(SimAdNetwork, SettingsDecideFillDisplayAndLostCallbacks) {
  struct Case {
    const char* name;
    float fill, displayFail, lost;
    Kinds load, show;
  } cases[] = {
      {"healthy", 1, 0, 0, {K::Loaded}, {K::Displayed}},
      {"no fill", 0, 0, 0, {K::LoadFailed}, {K::DisplayFailed}},
      {"fails to display", 1, 1, 0, {K::Loaded}, {K::DisplayFailed}},
      {"answers lost", 1, 0, 1, {}, {K::Displayed}},  // the ad is there, nobody said so
  };
  for (const Case& c : cases) {
    pf::AdNetworkBehaviour b;
    b.fillRate = c.fill;
    b.displayFailRate = c.displayFail;
    b.lostCallbackRate = c.lost;
    Net n(b);
    n.net.loadInterstitial("u");
    EXPECT_EQ(n.at(1000), c.load) << c.name;
    n.net.showInterstitial("u");
    EXPECT_EQ(n.at(1100), c.show) << c.name;
  }
}

TEST(SimAdNetwork, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    float closeAt;
    float completion;
    Kinds events;
  } cases[] = {
      {4.9f, 1, {K::Hidden}},
      {5.0f, 1, {K::RewardReceived, K::Hidden}},
      {8.0f, 0, {K::Hidden}},
  };
  for (const Case& c : cases) {
    pf::AdNetworkBehaviour b;
    b.rewardCompletion = c.completion;
    Net n(b);
    n.net.loadRewarded("g");
    n.at(1000);
    n.net.showRewarded("g");
    EXPECT_EQ(n.at(1000), Kinds{K::Displayed});
    n.net.advanceTo(1000 + static_cast<int64_t>(c.closeAt * 1000));
    n.net.settle();
    n.net.closeAd();
    EXPECT_EQ(n.at(20000), c.events) << c.closeAt;
    EXPECT_FALSE(n.net.screen().full);
  }
}

TEST(SimAdNetwork, BannersShowOnceLoadedAndVisible) {
  Net n;
  const int h = n.net.createBanner("b", pf::BannerSize::Standard, true);
  n.net.showBanner(h);
  EXPECT_TRUE(n.net.screen().banners.empty());
  EXPECT_EQ(n.at(1000), Kinds{K::Loaded});
  ASSERT_EQ(n.net.screen().banners.size(), 1u);
  EXPECT_EQ(n.net.screen().banners[0].height, 50);
  n.net.hideBanner(h);
  EXPECT_TRUE(n.net.screen().banners.empty());
  const int gone = n.net.createBanner("b", pf::BannerSize::Standard, true);
  n.net.destroyBanner(gone);
  EXPECT_TRUE(n.at(5000).empty());  // a destroyed banner never reports
}

TEST(SimAdNetwork, SettingsFilesFallBackToHealthyValues) {
  pf::log::LogCapture log;
  const auto b = pf::parseAdNetworkBehaviour(R"({"max":{"fill_rate":0.25,"ad_seconds":"x","display_fail_rate":3}})", "max");
  EXPECT_FLOAT_EQ(b.fillRate, 0.25f);
  EXPECT_FLOAT_EQ(b.adSeconds, 5.0f);
  EXPECT_FLOAT_EQ(b.displayFailRate, 0.0f);
  EXPECT_EQ(log.count("mysdk: ad network max:"), 2u);
  EXPECT_FLOAT_EQ(pf::parseAdNetworkBehaviour("[", "max").fillRate, 1.0f);
  EXPECT_TRUE(log.contains("not a JSON object"));
  EXPECT_FLOAT_EQ(pf::parseAdNetworkBehaviour(R"({"admob":{}})", "max").fillRate, 1.0f);
}

}  // namespace
