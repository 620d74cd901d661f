#pragma once
// The boss of the end battle: its health and the damage bookkeeping, its hit effects and its
// ragdoll. BossAnimation on its model turns the attack clips' "Hit" events into blows on the
// fighter; BossCostumes picks its head costume; EndGameBattle runs its attack loop.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec3.hpp>

#include <vector>

namespace pf {
class Animator;
class ParticleSystem;
class Rigidbody;
}  // namespace pf
class BossAnimation;
class EndGameBattle;

class BossController : public pf::Component {
public:
  pf::Ref<BossAnimation> bossAnimation;  // scene-set
  pf::ObjectRef followObj;               // what the cameras follow when the boss is thrown
  float currentHP = 100.0f;
  float damageToApply = 0.0f;            // the fighter's punch in progress
  std::vector<pf::Rigidbody*> rigidbodies;  // the ragdoll, collected on the first frame
  pf::Ref<EndGameBattle> endGameBattle;  // set when the battle deploys
  pf::Ref<pf::ParticleSystem> hitFxfromPlayer;
  pf::Ref<pf::ParticleSystem> hitFxfromBoss;

  void Init(EndGameBattle& battle);
  void TakeDamage(float damage) { damageToApply = damage; }
  // A fighter punch lands: health down by the punch, then its effect.
  void ApplyDamage();
  // A boss blow lands on the fighter.
  void SendDamageToPlayer();
  // The boss's animation controller (on its model), or null.
  pf::Animator* animator() const;
  // The ragdoll: every body simulated, thrown with velocity, the animation stopped.
  void Ragdoll(glm::vec3 velocity);
  // The thrown boss hits the row of planes: its ragdoll skids to a halt within a few units
  // instead of sliding on at the throw's speed (the planes are meant to hold it). Once only.
  void Land();
  static constexpr float LANDING_DRAG = 10.0f;  // per second
  // Where the thrown boss is: its follow point, else its own object.
  glm::vec3 followPosition() const;

  void start() override;

private:
  void collectBodies();
  bool collected_ = false;
  bool landed_ = false;
};
