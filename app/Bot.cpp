#include "app/Bot.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

glm::vec2 botFinger(const BotDef& def, const pf::Screen& screen, float t) {
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  return {w * (0.5f + def.sweepFraction * std::sin(6.2831853f * t / def.sweepPeriodSec)), h * 0.35f};
}

void scheduleBot(pf::HeadlessRunner& runner, const BotDef& def) {
  const pf::Screen screen = runner.scene().screen();
  const int64_t end = def.startFrame + def.holdFrames;
  const float holdSec = static_cast<float>(def.holdFrames) / 60.0f;
  runner.dragAt(def.startFrame, end, [=](float t) { return botFinger(def, screen, t * holdSec); });
  runner.releaseAt(end + 1, botFinger(def, screen, holdSec));
}

bool BotDriver::tapAttackButton(int64_t next) {
  pf::GameObject* button = scene().findObject("AttackButton");
  if (!button || !button->activeInHierarchy()) return false;
  std::vector<pf::UiNode> nodes;
  pf::layoutUi(scene(), nodes);
  glm::vec2 at{0.0f};
  for (const pf::UiNode& n : nodes)
    if (n.object == button) at = 0.5f * (n.min + n.max);
  pf::Scene* s = &scene();
  if (!lifted_) {
    lifted_ = true;
    s->mainThread().enqueue([s, at] { s->input().release(at); });
  } else if (next % 10 == 0) {
    s->mainThread().enqueue([s, at] { s->input().press(at); });
  } else if (next % 10 == 1) {
    s->mainThread().enqueue([s, at] { s->input().release(at); });
  }
  return true;
}

void BotDriver::update() {
  // Input for the next frame, queued as the window's own events would be.
  const int64_t next = ++frame_ + 1;
  if (tapAttackButton(next)) return;
  const pf::Screen screen = scene().screen();
  const float t = static_cast<float>(next - def.startFrame) / 60.0f;
  pf::Scene* s = &scene();
  if (next == def.startFrame) {
    fingerX_ = -1.0f;
    s->mainThread().enqueue([s, p = botFinger(def, screen, 0.0f)] { s->input().press(p); });
  } else if (next > def.startFrame && next <= def.startFrame + def.holdFrames) {
    glm::vec2 p = botFinger(def, screen, t);
    AlliesController* crowd = def.steer ? s->findComponent<AlliesController>() : nullptr;
    AlliesMovement* movement = def.steer ? s->findComponent<AlliesMovement>() : nullptr;
    if (crowd && movement) {
      const float w = static_cast<float>(screen.width);
      if (fingerX_ < 0.0f) fingerX_ = botFinger(def, screen, 0.0f).x;
      fingerX_ = std::clamp(fingerX_ + steerFingerStep(*s, *crowd, *movement, SteerLook{}, memory_), 0.04f * w,
                            0.96f * w);
      p.x = fingerX_;
    }
    s->mainThread().enqueue([s, p] { s->input().moveTo(p); });
  } else if (next == def.startFrame + def.holdFrames + 1) {
    s->mainThread().enqueue([s, p = botFinger(def, screen, t)] { s->input().release(p); });
  }
}

}  // namespace app
