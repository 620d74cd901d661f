/*
 * Swings a needle back and forth, with the speed worked out each time the gauge is enabled.
 */
#include "crowd/PowerBar.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <algorithm>

float PowerBar::speedFor(float increase, int level) {
  // With increase 10, level 4 gives 120, and from level 10 on the cap holds it at 180.
  return std::min(increase * static_cast<float>(level) + 80.0f, 180.0f);
}

void PowerBar::onEnable() { speed = speedFor(PlayerPrefsUtil::IncreasePowerBar(), GameRes::Level()); }

void PowerBar::update() {
  if (isStop) return;
  // The limits are tested before the step, so the needle may pass 89 by one step and turns on the
  // next update.
  if (currentPoint >= 89.0f && isRight)
    isRight = false;
  else if (currentPoint <= -89.0f)
    isRight = true;
  currentPoint += (isRight ? 1.0f : -1.0f) * speed * time().deltaTime;
  if (pf::GameObject* a = scene().get(arrow)) a->transform().setLocalEulerAngles({0.0f, 0.0f, currentPoint});
}
