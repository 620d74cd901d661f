#pragma once
// AllyAnimationEvent: receives the events the fighter's animation clips send ("Hit", "LastHit",
// "DoSlow", "OnMove", "DisableMoveFX", "Transformation", "ExplosionChest") on the character's
// model, next to its animator, and turns them into hits, sounds and effects.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>
#include <vector>

namespace pf {
class ParticleSystem;
}

class AllyAnimationEvent : public pf::Component {
public:
  pf::ObjectRef endGameBattle;   // the battle's object, set by Init when the battle starts
  pf::ObjectRef followTaget;     // what the battle camera looks at when the fighter falls
  pf::Ref<pf::ParticleSystem> footStepFX;
  std::vector<pf::Ref<pf::ParticleSystem>> hitFxs;  // 0 left hand, 1 right hand
  pf::Ref<pf::ParticleSystem> lightningStrike;

  void Init(pf::GameObject& battle);

  void Hit(int isRight);
  void LastHit();
  void DoSlow();
  void OnMove();
  void DisableMoveFX();
  void Transformation();
  void ExplosionChest();

  bool onAnimationEvent(const std::string& method) override;

private:
  void playHitFx(int index);
  pf::GameObject* battle() const;
};
