// The target frame rate on a loop that runs faster: frames stepped per second of display
// refreshes, and the wait the desktop loop sleeps.
#include "platform/sdl/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int framesSteppedInOneSecond(int targetFps, double refreshHz) {
  pf::FramePacer pacer;
  pacer.setTargetFps(targetFps);
  int stepped = 0;
  for (int i = 0; i < static_cast<int>(refreshHz); ++i) stepped += pacer.due(i * 1000.0 / refreshHz);
  return stepped;
}

TEST(FramePacer, StepsTheTargetRateOnAFasterDisplayAndEveryFrameWithoutACap) {
  struct Case {
    int target;
    double refreshHz;
    int stepped;
  };
  for (const Case& c : std::vector<Case>{{40, 60, 40},    // two of every three refreshes, not 30
                                         {60, 60, 60},
                                         {30, 60, 30},
                                         {40, 120, 40},
                                         {60, 144, 60},
                                         {120, 60, 60},   // a cap above the display changes nothing
                                         {0, 60, 60}})    // no cap
    EXPECT_EQ(framesSteppedInOneSecond(c.target, c.refreshHz), c.stepped) << c.target << " fps at " << c.refreshHz << " Hz";
}

TEST(FramePacer, WaitsUntilTheNextFrameAndRestartsAfterAStall) {
  pf::FramePacer pacer;
  pacer.setTargetFps(40);  // 25 ms
  EXPECT_DOUBLE_EQ(pacer.waitMs(0.0), 0.0) << "the first frame never waits";
  EXPECT_TRUE(pacer.due(0.0));
  EXPECT_NEAR(pacer.waitMs(10.0), 14.0, 1e-9);  // one millisecond early is on time
  EXPECT_FALSE(pacer.due(10.0));
  EXPECT_TRUE(pacer.due(24.5));
  // A long stall (a breakpoint, a hidden tab) does not make the next frames race to catch up.
  EXPECT_TRUE(pacer.due(1000.0));
  EXPECT_FALSE(pacer.due(1010.0));
  EXPECT_EQ(pacer.targetFps(), 40);
  pacer.setTargetFps(0);
  EXPECT_TRUE(pacer.due(1010.0));
  EXPECT_EQ(pacer.targetFps(), 0);
}

}  // namespace
