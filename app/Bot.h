#pragma once
// The headless player: waits on the menu, puts a finger down (which starts the run), holds it
// and sweeps it left and right like a tester steering round obstacles, then lets go.
#include "platform/runner/HeadlessRunner.h"

#include <cstdint>

namespace app {

struct BotDef {
  int64_t startFrame = 30;   // first frame of the hold (the menu shows before it)
  int64_t holdFrames = 900;  // how long the finger stays down
  float sweepPeriodSec = 3.0f;
  float sweepFraction = 0.3f;  // of the screen width, either side of the middle
};

void scheduleBot(pf::HeadlessRunner& runner, const BotDef& def);

}  // namespace app
