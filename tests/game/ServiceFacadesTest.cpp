// The ad facade and the analytics helper as the game flow sees them: with no ad network in
// the build nothing may report a show or a reward, and events are kept in order.
#include "ads/AdsHelper.h"
#include "platform/core/Log.h"
#include "platform/runner/HeadlessRunner.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AdsHelper, WithoutNetworksNothingPretendsToSucceed) {
  pf::HeadlessRunner runner;
  auto& ads = runner.scene().createObject("Ads").addComponent<AdsHelper>();
  ASSERT_EQ(AdsHelper::Instance, &ads);

  std::vector<AD_State> heard;
  auto record = [&](AD_State s) { heard.push_back(s); };
  ads.loadFull4ThisTurn(false, 3, false, record);
  ads.loadGift4ThisTurn(record);
  EXPECT_EQ(heard, (std::vector<AD_State>{AD_LOAD_FAIL, AD_LOAD_FAIL}));

  heard.clear();
  EXPECT_FALSE(ads.showFull(false, 3, "DieOnRoad", true, record));
  EXPECT_EQ(ads.showGift("InShop", record), -2);
  EXPECT_TRUE(heard.empty());  // a refused show has no states to report
  ads.loadFull4ThisTurn(false, 3, false, nullptr);  // a missing callback is fine

  // A second facade leaves the first in place and removes itself.
  pf::GameObject& second = runner.scene().createObject("Ads2");
  second.addComponent<AdsHelper>();
  runner.runFrames(1);
  EXPECT_EQ(AdsHelper::Instance, &ads);
  EXPECT_EQ(runner.scene().findObject("Ads2"), nullptr);
}

TEST(AdsHelper, EndOfShowStates) {
  for (int v = AD_NONE; v <= AD_CLOSE; ++v) {
    const auto s = static_cast<AD_State>(v);
    EXPECT_EQ(isFullShowOver(s), s == AD_SHOW_FAIL || s == AD_SHOW_MISS_CB || s == AD_CLOSE) << v;
  }
}

TEST(FIRhelper, EventsWaitInOrderUntilTheServiceIsReady) {
  FIRhelper::listWaitLog.clear();
  pf::log::LogCapture log;
  FIRhelper::logEvent("level_001_play");
  FIRhelper::logEvent("gift", "coins", 0);
  FIRhelper::logEvent("shop", "item", std::string("head3"));
  ASSERT_EQ(FIRhelper::listWaitLog.size(), 3u);
  const auto& q = FIRhelper::listWaitLog;
  EXPECT_EQ(q[0].nameevent, "level_001_play");
  EXPECT_EQ(q[0].vaInt, QueueLogFir::NO_INT);
  EXPECT_TRUE(q[0].paramName.empty());
  EXPECT_EQ(q[1].paramName, "coins");
  EXPECT_EQ(q[1].vaInt, 0);  // zero is a value, not "none"
  EXPECT_EQ(q[2].vaString, "head3");
  EXPECT_EQ(q[2].vaInt, QueueLogFir::NO_INT);
  EXPECT_TRUE(log.contains("mysdk: firhelper memlog=level_001_play"));
  EXPECT_TRUE(log.contains("mysdk: fir log1 event=level_001_play"));
  EXPECT_TRUE(log.contains("mysdk: firhelper memlog=gift, param=coins, int value=0"));
  EXPECT_TRUE(log.contains("mysdk: fir log2 event=gift"));
  EXPECT_TRUE(log.contains("mysdk: firhelper memlog=shop, param=item, string value=head3"));
  EXPECT_TRUE(log.contains("mysdk: fir log3 event=shop"));
  FIRhelper::listWaitLog.clear();
}

}  // namespace
