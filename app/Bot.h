#pragma once
// The automatic player: waits on the menu, puts a finger down (which starts the run), holds it
// and sweeps it left and right like a tester steering round obstacles, then lets go.
// Headless runs script it into the runner; in a window a component feeds it through the
// main-thread queue, so it reaches the frame at the same point real input does. In the end
// battle the window's bot lifts the finger and taps the attack button ("AttackButton") a few
// times a second, where a player's thumb would; then it taps through the result panels, gifts
// and the chest room as the headless player does (app/PanelChoice.h), and starts the next
// level from the menu, for as long as the window runs.
#include "app/LevelSession.h"
#include "app/PanelChoice.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Component.h"

#include <cstdint>

namespace app {

struct BotDef {
  int64_t startFrame = 30;   // frames the menu shows before the finger goes down (every level)
  int64_t holdFrames = 900;  // longest the finger stays down in one run
  float sweepPeriodSec = 3.0f;
  float sweepFraction = 0.12f;  // of the screen width, either side of the middle
  // The window's bot steers as the headless player does (toward neutrals, round obstacles)
  // instead of sweeping.
  bool steer = false;
  // After a level's end: on through the panels to the next level, or stop at the first panel.
  bool playOn = true;
  AdPolicy ads = AdPolicy::None;  // the panels' ad buttons (the window takes none unless told)
  uint32_t adSeed = 1;
  int64_t tapFrames = 10;  // from one tap to the next (attack button, panel buttons)
};

// Pointer position of the bot's finger t seconds into the hold.
glm::vec2 botFinger(const BotDef& def, const pf::Screen& screen, float t);

void scheduleBot(pf::HeadlessRunner& runner, const BotDef& def);

class BotDriver : public pf::Component {
public:
  BotDef def;
  uint32_t ticks() const override { return pf::TickUpdate; }
  void start() override;
  void update() override;
  int runsStarted() const { return runsStarted_; }  // start taps that began a run

private:
  // True while the attack button is on screen (the bot is busy tapping it).
  bool tapAttackButton(int64_t next);
  void tapPanels(int64_t next);
  void onMenu(int64_t next);
  void hold(int64_t next);
  void press(glm::vec2 p);
  void release();
  // A tap: down now, up on the following frame (the button clicks on the release).
  void tap(glm::vec2 p, int64_t next);

  int64_t frame_ = 0;
  int64_t menuSince_ = 0;  // frame the menu took taps again (-1: not on the menu)
  int64_t holdStart_ = -1;
  int64_t lastTap_ = -1000;
  bool fingerDown_ = false, runStarted_ = false;
  bool tapUpNext_ = false;
  bool waiting_ = false;  // the steering lifted the finger to let the way ahead clear
  glm::vec2 finger_{0.0f};
  float fingerX_ = -1.0f;
  int runsStarted_ = 0;
  SteerMemory memory_;
  AdChoices ads_;
};

}  // namespace app
