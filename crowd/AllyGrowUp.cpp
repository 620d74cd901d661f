/*
 * Grows the fighter in steps, then fixes its final size, and plays the merge and transformation
 * effects. SetGrowUp works until SetScale sets freeze, which nothing here clears.
 */
#include "crowd/AllyGrowUp.h"

#include "crowd/AudioManager.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

void AllyGrowUp::SetGrowUp() {
  if (freeze) return;
  glm::vec3& s = transform().localScale;
  s += glm::vec3(kGrowStep);
  // Only x is tested, then all axes snap to the limit: 2.95 becomes 3.05 and ends at 3.
  if (s.x >= kMaxGrowScale) s = glm::vec3(kMaxGrowScale);
}

void AllyGrowUp::SetScale(float per) {
  // Set before the share is tested, so a share of 0.6 also ends the growth, at the current size.
  freeze = true;
  float target;
  if (per >= 0.8f)
    target = 4.0f;
  else if (per >= 0.7f)
    target = 3.5f;
  else
    return;
  if (pf::TweenSystem* tweens = pf::TweenSystem::of(scene()))
    tweens->scale(gameObject(), {.to = glm::vec3(target), .durationSec = 0.5f, .ease = pf::Ease::InBounce});
  else
    transform().localScale = glm::vec3(target);
}

void AllyGrowUp::PlayTranformFx() {
  pf::ParticleSystem* fx = fxTranform.get();
  if (fx) fx->transform().localScale = glm::vec3(2.0f);
  AudioManager::PlayOneShotIfAny("ThunderSound", 0.6f);
  if (fx) fx->play();
}

void AllyGrowUp::PlayFXMerge() {
  for (auto& r : mergeFx)
    if (pf::ParticleSystem* fx = r.get()) fx->play();
  for (pf::ObjectRef r : mesh)
    if (pf::GameObject* m = scene().get(r)) m->setActive(false);
}
