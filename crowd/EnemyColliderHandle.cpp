/*
 * Passes a member's deadly contact on to the enemy's death effect, if set.
 */
#include "crowd/EnemyColliderHandle.h"

#include "crowd/CharactersDeathFX.h"
#include "platform/scene/Scene.h"

void EnemyColliderHandle::OnCollider() {
  if (CharactersDeathFX* fx = charactersDeath.get()) fx->DisplayDeathFX(CharactersDeathFX::kEnemy);
}
