/*
 * Plays levels without a person, either as one hold scripted into a headless runner or frame by
 * frame through a component. On each update the component finishes a pending tap first, then looks
 * for the attack button, then the result panels, and only then goes by the game state. Its
 * handlers share one record of the finger, so a press, a move and the later release agree on the
 * position. Input is queued on the main thread instead of being applied on the spot.
 */
#include "app/Bot.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/BattlePanel.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

// The sine is zero at t = 0, so a hold begins mid-screen. With the default period of 3 s and
// fraction of 0.12, a 1000-wide screen has the finger at 620 after 0.75 s.
glm::vec2 botFinger(const BotDef& def, const pf::Screen& screen, float t) {
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  return {w * (0.5f + def.sweepFraction * std::sin(6.2831853f * t / def.sweepPeriodSec)), h * 0.35f};
}

void scheduleBot(pf::HeadlessRunner& runner, const BotDef& def) {
  const pf::Screen screen = runner.scene().screen();
  const int64_t end = def.startFrame + def.holdFrames;
  // Frames become seconds at 60 a second: 900 frames are 15 s.
  const float holdSec = static_cast<float>(def.holdFrames) / 60.0f;
  runner.dragAt(def.startFrame, end, [=](float t) { return botFinger(def, screen, t * holdSec); });
  runner.releaseAt(end + 1, botFinger(def, screen, holdSec));
}

void BotDriver::start() { ads_ = AdChoices(def.ads, def.adSeed); }

void BotDriver::press(glm::vec2 p) {
  pf::Scene* s = &scene();
  finger_ = p;
  fingerDown_ = true;
  s->mainThread().enqueue([s, p] { s->input().press(p); });
}

void BotDriver::release() {
  // With no finger down this does nothing, so handlers can call it every frame.
  if (!fingerDown_) return;
  pf::Scene* s = &scene();
  fingerDown_ = false;
  s->mainThread().enqueue([s, p = finger_] { s->input().release(p); });
}

void BotDriver::tap(glm::vec2 p, int64_t next) {
  press(p);
  tapUpNext_ = true;
  lastTap_ = next;
}

// Also returns true on frames that only lift the finger or wait between taps, which keeps update
// from running another handler meanwhile.
bool BotDriver::tapAttackButton(int64_t next) {
  pf::GameObject* button = scene().findObject(BattlePanel::ATTACK_BUTTON_NAME);
  if (!button || !button->activeInHierarchy()) return false;
  // The finger that held the crowd forward lifts first.
  if (fingerDown_) {
    release();
    return true;
  }
  if (next - lastTap_ < def.tapFrames) return true;
  std::vector<pf::UiNode> nodes;
  pf::layoutUi(scene(), nodes);
  for (const pf::UiNode& n : nodes)
    if (n.object == button) tap(tapPoint(n), next);
  return true;
}

void BotDriver::tapPanels(int64_t next) {
  release();
  if (!def.playOn || next - lastTap_ < def.tapFrames || fullScreenAdShown()) return;
  std::vector<pf::UiNode> nodes;
  pf::layoutUi(scene(), nodes);
  if (const pf::UiNode* best = choosePanelButton(scene(), nodes, ads_)) {
    ads_.tapped(*best->object);
    tap(tapPoint(*best), next);
  }
}

void BotDriver::onMenu(int64_t next) {
  const UIController* ui = UIController::Instance;
  const pf::GameObject* start = ui ? scene().get(ui->panelStart) : nullptr;
  // An ad over the menu (a free upgrade's video) takes the taps until it closes.
  const bool takesTaps = ui && !ui->isWait4NewPlay && start && start->activeInHierarchy() && !fullScreenAdShown();
  // The finger is already down from a start tap, so this only waits for the game to leave the
  // menu. Clearing menuSince_ makes the retry wait startFrame frames again.
  if (fingerDown_) {
    // A start tap the menu did not take (still fading in): lift and try again.
    if (next - holdStart_ > 30) {
      release();
      menuSince_ = -1;
    }
    return;
  }
  if (!takesTaps) {
    // Any interruption restarts the count, so startFrame measures unbroken frames of a menu that
    // takes taps.
    menuSince_ = -1;
    return;
  }
  if (menuSince_ < 0) menuSince_ = next;
  if (next - menuSince_ < def.startFrame) return;
  ads_.forget();  // a new level's panels are new offers
  fingerX_ = -1.0f;
  memory_ = SteerMemory{};
  waiting_ = false;
  holdStart_ = next;
  runStarted_ = false;
  press(botFinger(def, scene().screen(), 0.0f));
}

void BotDriver::hold(int64_t next) {
  if (!fingerDown_ && !waiting_) return;
  // Counted on the first in-game frame rather than at the press, so repeated start taps add
  // nothing.
  if (!runStarted_) {
    runStarted_ = true;
    ++runsStarted_;
  }
  if (next - holdStart_ > def.holdFrames) {
    release();
    return;
  }
  pf::Scene* s = &scene();
  const pf::Screen screen = s->screen();
  const float t = static_cast<float>(next - holdStart_) / 60.0f;
  glm::vec2 p = botFinger(def, screen, t);
  AlliesController* crowd = def.steer ? s->findComponent<AlliesController>() : nullptr;
  AlliesMovement* movement = def.steer ? s->findComponent<AlliesMovement>() : nullptr;
  if (crowd && movement) {
    const float w = static_cast<float>(screen.width);
    // A negative value means no steering yet in this run; it begins from the middle, and later
    // steps add to it.
    if (fingerX_ < 0.0f) fingerX_ = botFinger(def, screen, 0.0f).x;
    fingerX_ = std::clamp(fingerX_ + steerFingerStep(*s, *crowd, *movement, SteerLook{}, memory_), 0.04f * w,
                          0.96f * w);
    p.x = fingerX_;
    // Lift and PutDown return before finger_ is updated, so the finger leaves and lands at the
    // last position sent.
    switch (fingerAction(memory_, waiting_)) {
      case FingerAction::Lift: release(); return;
      case FingerAction::PutDown: press(finger_); return;
      case FingerAction::Move: break;
    }
  }
  finger_ = p;
  s->mainThread().enqueue([s, p] { s->input().moveTo(p); });
}

void BotDriver::update() {
  // Input for the next frame, queued as the window's own events would be.
  const int64_t next = ++frame_ + 1;
  // The second half of a tap takes the whole frame, so nothing moves the finger between down and
  // up.
  if (tapUpNext_) {
    tapUpNext_ = false;
    release();
    return;
  }
  if (tapAttackButton(next)) return;
  const UIController* ui = UIController::Instance;
  if (ui && inResultPanels(scene(), *ui)) {
    tapPanels(next);
    return;
  }
  const GameMaster* gm = GameMaster::Instance;
  if (!gm) return;
  switch (gm->gameStates) {
    case GAME_STATES::MENU: onMenu(next); break;
    case GAME_STATES::INGAME: hold(next); break;
    // The end area before any panel: the crowd walks in on its own.
    case GAME_STATES::ENDGAME: release(); break;
  }
}

}  // namespace app
