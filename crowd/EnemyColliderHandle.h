#pragma once
// EnemyColliderHandle: on a track enemy's deadly collider ("Obstacle Standard Collider"). A
// crowd member that dies on it takes the enemy with it: the enemy shows its own death, once
// per member it kills, while its collider keeps killing until the enemy is gone.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class CharactersDeathFX;

class EnemyColliderHandle : public pf::Component {
public:
  pf::Ref<CharactersDeathFX> charactersDeath;  // scene-set

  void OnCollider();
};
