#pragma once
// The automatic player: waits on the menu, puts a finger down (which starts the run), holds it
// and sweeps it left and right like a tester steering round obstacles, then lets go.
// Headless runs script it into the runner; in a window a component feeds it through the
// main-thread queue, so it reaches the frame at the same point real input does. In the end
// battle the window's bot lifts the finger and taps the attack button ("AttackButton") a few
// times a second, where a player's thumb would.
#include "app/LevelSession.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Component.h"

#include <cstdint>

namespace app {

struct BotDef {
  int64_t startFrame = 30;   // first frame of the hold (the menu shows before it)
  int64_t holdFrames = 900;  // how long the finger stays down
  float sweepPeriodSec = 3.0f;
  float sweepFraction = 0.12f;  // of the screen width, either side of the middle
  // The window's bot steers as the headless player does (toward neutrals, round obstacles)
  // instead of sweeping.
  bool steer = false;
};

// Pointer position of the bot's finger t seconds into the hold.
glm::vec2 botFinger(const BotDef& def, const pf::Screen& screen, float t);

void scheduleBot(pf::HeadlessRunner& runner, const BotDef& def);

class BotDriver : public pf::Component {
public:
  BotDef def;
  uint32_t ticks() const override { return pf::TickUpdate; }
  void update() override;

private:
  // True while the attack button is on screen (the bot is busy tapping it).
  bool tapAttackButton(int64_t next);
  int64_t frame_ = 0;
  bool lifted_ = false;
  float fingerX_ = -1.0f;
  SteerMemory memory_;
};

}  // namespace app
