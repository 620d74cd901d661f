// The simulated network on its own: answers come later, from its thread, as its settings say.
#include "platform/ads/SimAdNetwork.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

// Events arrive on the network's thread while the test reads on its own, so the list is guarded by
// a mutex. The main thread id is taken at construction, so a Recorder has to be built on the
// test's thread for offMain to mean anything.
struct Recorder : pf::AdNetworkListener {
  void onAdEvent(const pf::AdEvent& e) override {
    std::lock_guard l(m);
    kinds.push_back(e.kind);
    offMain += std::this_thread::get_id() == main ? 0 : 1;
  }
  // Empties the list under the same lock, so no event falls between reading and clearing. Each
  // call returns only what arrived since the one before.
  std::vector<pf::AdEventKind> take() {
    std::lock_guard l(m);
    return std::exchange(kinds, {});
  }
  std::mutex m;
  std::vector<pf::AdEventKind> kinds;
  int offMain = 0;
  std::thread::id main = std::this_thread::get_id();
};

using Ev = pf::AdEventKind;
using Kinds = std::vector<Ev>;

// A network with its listener attached. rec is declared before net, so it is built first and
// destroyed last, and the destructor detaches it before either goes.
struct Net {
  explicit Net(pf::AdNetworkBehaviour b = {}) : net({.name = "max", .behaviour = b, .seed = 3}) {
    net.setListener(&rec);
  }
  ~Net() { net.setListener(nullptr); }
  // Moves the simulated clock to ms, an absolute time and not a step, then lets the due answers go
  // out before collecting them. Without settle() the thread might still be holding an answer when
  // take() looks.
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
  // Equal limits leave no room for a random latency, so the answer is due at exactly 500.
  b.loadLatencyMinMs = b.loadLatencyMaxMs = 500;
  Net n(b);
  n.net.loadInterstitial("u");
  EXPECT_TRUE(n.at(499).empty());
  EXPECT_FALSE(n.net.isInterstitialReady("u"));
  EXPECT_EQ(n.at(500), Kinds{Ev::Loaded});
  EXPECT_TRUE(n.net.isInterstitialReady("u"));
  EXPECT_EQ(n.rec.offMain, 1);
}

// The worker sleeps until an answer falls due: the clock passing its due time must wake it,
// without settle() (which only waits), and nothing may be sent before.
TEST(SimAdNetwork, TheClockReachingAnAnswerWakesTheWorkerWithoutSettle) {
  pf::AdNetworkBehaviour b;
  b.loadLatencyMinMs = b.loadLatencyMaxMs = 500;
  Net n(b);
  n.net.loadInterstitial("u");
  for (int64_t ms = 16; ms < 500; ms += 16) n.net.advanceTo(ms);  // frames where nothing is due
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(n.rec.take().empty());
  n.net.advanceTo(500);
  Kinds got;
  for (int i = 0; i < 400 && got.empty(); ++i) {  // up to 2 s for the thread to answer
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    got = n.rec.take();
  }
  EXPECT_EQ(got, Kinds{Ev::Loaded});
}

// Rates of 0 and 1 make each outcome certain whatever the seed. Showing with nothing loaded is
// answered with DisplayFailed, and the last row shows that a lost load answer does not take the
// Displayed answer with it.
TEST(SimAdNetwork, SettingsDecideFillDisplayAndLostCallbacks) {
  struct Case {
    const char* name;
    float fill, displayFail, lost;
    Kinds load, show;
  } cases[] = {
      {"healthy", 1, 0, 0, {Ev::Loaded}, {Ev::Displayed}},
      {"no fill", 0, 0, 0, {Ev::LoadFailed}, {Ev::DisplayFailed}},
      {"fails to display", 1, 1, 0, {Ev::Loaded}, {Ev::DisplayFailed}},
      {"answers lost", 1, 0, 1, {}, {Ev::Displayed}},  // the ad is there, nobody said so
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
    // The load's events were taken at 1000, so only the show's remain. At 1100 the ad, five
    // seconds long by default, is still running.
    EXPECT_EQ(n.at(1100), c.show) << c.name;
  }
}

// closeAt counts seconds from the display at 1000. Closing after 4.9 s, at 5900, comes before the
// five-second end and pays nothing; 5.0 s, at 6000, just reaches it. The third row runs past the
// end, but a completion rate of 0 withholds the reward.
TEST(SimAdNetwork, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    float closeAt;
    float completion;
    Kinds events;
  } cases[] = {
      {4.9f, 1, {Ev::Hidden}},
      {5.0f, 1, {Ev::RewardReceived, Ev::Hidden}},
      {8.0f, 0, {Ev::Hidden}},
  };
  for (const Case& c : cases) {
    pf::AdNetworkBehaviour b;
    b.rewardCompletion = c.completion;
    Net n(b);
    n.net.loadRewarded("g");
    n.at(1000);
    n.net.showRewarded("g");
    // The clock does not move here: Displayed is due at the moment of the show.
    EXPECT_EQ(n.at(1000), Kinds{Ev::Displayed});
    n.net.advanceTo(1000 + static_cast<int64_t>(c.closeAt * 1000));
    // Lets a reward that is now due go out before the ad is closed, which gives the order
    // RewardReceived, then Hidden. Both stay in the recorder until the next take.
    n.net.settle();
    n.net.closeAd();
    EXPECT_EQ(n.at(20000), c.events) << c.closeAt;
    EXPECT_FALSE(n.net.screen().full);
  }
}

// Creating a banner also starts its load. The showBanner() made before the answer is remembered,
// so the banner appears at 1000 without a second call. Hiding acts at once, with no clock step.
TEST(SimAdNetwork, BannersShowOnceLoadedAndVisible) {
  Net n;
  const int h = n.net.createBanner("b", pf::BannerSize::Standard, true);
  n.net.showBanner(h);
  EXPECT_TRUE(n.net.screen().banners.empty());
  EXPECT_EQ(n.at(1000), Kinds{Ev::Loaded});
  ASSERT_EQ(n.net.screen().banners.size(), 1u);
  EXPECT_EQ(n.net.screen().banners[0].height, 50);
  n.net.hideBanner(h);
  EXPECT_TRUE(n.net.screen().banners.empty());
  // Destroyed while its load is still pending. The first banner's event was already taken, so
  // anything seen at 5000 would be a stray report.
  const int gone = n.net.createBanner("b", pf::BannerSize::Standard, true);
  n.net.destroyBanner(gone);
  EXPECT_TRUE(n.at(5000).empty());  // a destroyed banner never reports
}

// A bad member falls back alone and the good ones beside it stay. "x" is not a number, so
// adSeconds is 5; a rate of 3 becomes the default 0 and is not clamped to 1. Each of the two logs
// one line.
TEST(SimAdNetwork, SettingsFilesFallBackToHealthyValues) {
  pf::log::LogCapture log;
  const auto b = pf::parseAdNetworkBehaviour(R"({"max":{"fill_rate":0.25,"ad_seconds":"x","display_fail_rate":3}})", "max");
  EXPECT_FLOAT_EQ(b.fillRate, 0.25f);
  EXPECT_FLOAT_EQ(b.adSeconds, 5.0f);
  EXPECT_FLOAT_EQ(b.displayFailRate, 0.0f);
  EXPECT_EQ(log.count("mysdk: ad network max:"), 2u);
  EXPECT_FLOAT_EQ(pf::parseAdNetworkBehaviour("[", "max").fillRate, 1.0f);
  EXPECT_TRUE(log.contains("not a JSON object"));
  // Valid settings that do not mention the network also give the defaults.
  EXPECT_FLOAT_EQ(pf::parseAdNetworkBehaviour(R"({"admob":{}})", "max").fillRate, 1.0f);
}

}  // namespace

// The browser build has no threads: there the network sends its answers from advanceTo() and
// settle() on the caller's thread. A session run both ways, with the same seed and clock, must
// reach the game with the same answers in the same frames.
TEST(SimAdNetwork, SingleThreadModeSendsTheSameAnswersInTheSameFramesAsTheThread) {
  // Keeps whole events, since format and unit are compared as well as kind. The lock matters in
  // the threaded run only.
  struct Trace : pf::AdNetworkListener {
    std::mutex m;
    std::vector<pf::AdEvent> fresh;
    std::thread::id main = std::this_thread::get_id();
    int offMain = 0;
    void onAdEvent(const pf::AdEvent& e) override {
      std::lock_guard l(m);
      fresh.push_back(e);
      offMain += std::this_thread::get_id() == main ? 0 : 1;
    }
  };
  // Rates strictly between 0 and 1 make results depend on the random draws, so the two modes match
  // only if they use the draws in the same way.
  auto flaky = [] {
    pf::AdNetworkBehaviour b;
    b.fillRate = 0.6f;
    b.displayFailRate = 0.3f;
    b.lostCallbackRate = 0.2f;
    b.rewardCompletion = 0.5f;
    b.loadLatencyMinMs = 100;
    b.loadLatencyMaxMs = 1500;
    b.adSeconds = 1.0f;
    return b;
  };
  const std::pair<const char*, pf::AdNetworkBehaviour> cases[] = {{"healthy", {}}, {"flaky", flaky()}};
  using Seen = std::vector<std::tuple<int64_t, int, int, std::string>>;  // frame, format, kind, unit
  // Plays one fixed session and returns each answer with the frame time at which it was seen.
  // Apart from threaded, both runs get the same input.
  auto run = [](const pf::AdNetworkBehaviour& b, bool threaded, int& offMain) {
    Trace t;
    Seen seen;
    pf::SimAdNetwork net({.name = "max", .behaviour = b, .seed = 11, .threaded = threaded});
    net.setListener(&t);
    net.initialise("key");
    const int banner = net.createBanner("b", pf::BannerSize::Standard, true);
    net.showBanner(banner);
    // The periods below are multiples of the 16 ms frame, so each is hit exactly: 3008 is 188
    // frames and 2512 is 157. A period such as 2500 would match only every 10000 ms. At 0 they all
    // match, so the session also shows ads before any has loaded.
    for (int64_t ms = 0; ms <= 30'000; ms += 16) {
      // What the game asks for during a frame, then the frame's end moves the clock.
      if (ms % 1600 == 0) net.loadInterstitial("i");
      if (ms % 2400 == 0) net.loadRewarded("r");
      if (ms % 2000 == 0) net.showInterstitial("i");
      if (ms % 3008 == 0) net.showRewarded("r");
      if (ms % 2512 == 0) net.closeAd();
      net.advanceTo(ms);
      // Ties the thread's answers to this frame. Without it they could be noted a frame or more
      // later, depending on scheduling, and the traces would differ.
      net.settle();
      std::lock_guard l(t.m);
      for (const pf::AdEvent& e : t.fresh)
        seen.emplace_back(ms, static_cast<int>(e.format), static_cast<int>(e.kind), e.unitId);
      t.fresh.clear();
    }
    net.setListener(nullptr);
    offMain = t.offMain;
    return seen;
  };
  for (const auto& [name, b] : cases) {
    int offThreaded = 0, offSingle = 0;
    const Seen threaded = run(b, true, offThreaded);
    const Seen single = run(b, false, offSingle);
    // Two empty traces would also be equal, so the session must have produced something.
    EXPECT_GT(threaded.size(), 10u) << name;  // the session does meet answers
    EXPECT_EQ(single, threaded) << name;
    // Together with the next check, proves that the two runs really used different threads.
    EXPECT_GT(offThreaded, 0) << name;
    EXPECT_EQ(offSingle, 0) << name;
  }
}

// The ad facade asks for the next ad from inside an answer; with no thread that call comes
// while the network is sending, and its own answer must still arrive after its latency.
TEST(SimAdNetwork, SingleThreadModeTakesRequestsMadeFromInsideAnAnswer) {
  // Calls back into the network from its own answer. No lock is needed, as everything runs on the
  // caller's thread.
  struct Reloader : pf::AdNetworkListener {
    pf::SimAdNetwork* net = nullptr;
    Kinds kinds;
    void onAdEvent(const pf::AdEvent& e) override {
      kinds.push_back(e.kind);
      if (e.kind == Ev::LoadFailed) net->loadInterstitial(e.unitId);
    }
  };
  pf::AdNetworkBehaviour b;
  // With no fill every load fails, so each answer leads to another request.
  b.fillRate = 0.0f;
  b.loadLatencyMinMs = b.loadLatencyMaxMs = 500;
  Reloader r;
  pf::SimAdNetwork net({.name = "max", .behaviour = b, .seed = 3, .threaded = false});
  r.net = &net;
  net.setListener(&r);
  net.loadInterstitial("i");
  // advanceTo() alone sends what is due in this mode; settle() is not called.
  net.advanceTo(499);
  EXPECT_TRUE(r.kinds.empty());
  net.advanceTo(500);
  EXPECT_EQ(r.kinds, Kinds{Ev::LoadFailed});
  // The second request was made inside the answer at 500, so it is due at 500 + 500 = 1000. An
  // answer at 999 would mean its latency had been cut short.
  net.advanceTo(999);
  EXPECT_EQ(r.kinds, Kinds{Ev::LoadFailed});
  net.advanceTo(1000);
  EXPECT_EQ(r.kinds, (Kinds{Ev::LoadFailed, Ev::LoadFailed}));
  net.setListener(nullptr);
}
