#include "app/Bot.h"

#include <cmath>

namespace app {

void scheduleBot(pf::HeadlessRunner& runner, const BotDef& def) {
  const pf::Screen& screen = runner.scene().screen();
  const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  const int64_t end = def.startFrame + def.holdFrames;
  const float frameSec = 1.0f / 60.0f;
  const float cycles = static_cast<float>(def.holdFrames) * frameSec / def.sweepPeriodSec;
  runner.dragAt(def.startFrame, end, [=](float t) {
    const float x = w * (0.5f + def.sweepFraction * std::sin(6.2831853f * cycles * t));
    return glm::vec2(x, h * 0.35f);
  });
  runner.releaseAt(end + 1, {w * 0.5f, h * 0.35f});
}

}  // namespace app
