/*
 * Turns the physics callbacks of a character's collider into a button press, a death or a smashed
 * obstacle. Both callbacks first ask whether the character is still alive, then choose by the tag
 * of the other object. The two death paths switch the collider off, take the character out of its
 * crowd, set its death flag and finally disable this component. Status and crowd are reached
 * through the parent object, so the collider has to stay a direct child of the character.
 */
#include "crowd/AllyCollidingHandler.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AllyStatus.h"
#include "crowd/AudioManager.h"
#include "crowd/CharactersDeathFX.h"
#include "crowd/DestroyableObstacleFxPos.h"
#include "crowd/EnemyColliderHandle.h"
#include "crowd/Haptics.h"
#include "crowd/PendingHooks.h"
#include "game/Utilities.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

void AllyCollidingHandler::awake() {
  if (pf::Transform* parent = transform().parent()) selfStatus = parent->gameObject().getComponent<AllyStatus>();
}

pf::GameObject* AllyCollidingHandler::character() const {
  pf::Transform* parent = transform().parent();
  return parent ? &parent->gameObject() : nullptr;
}

AlliesController* AllyCollidingHandler::crowdOf() const {
  pf::GameObject* ch = character();
  return ch ? ch->getComponentInParent<AlliesController>() : nullptr;
}

// A missing status counts as dead, so a collider whose parent has no AllyStatus ignores every
// contact.
bool AllyCollidingHandler::alive() const {
  const AllyStatus* s = selfStatus.get();
  return s && !s->isDeath();
}

void AllyCollidingHandler::disableOwnCollider() {
  if (auto* c = gameObject().getComponent<pf::Collider>()) c->setEnabled(false);
}

// Without a crowd above the character this is false, and obstacles keep acting on it.
bool AllyCollidingHandler::pastTheTrack() const {
  const AlliesController* crowd = crowdOf();
  return crowd && crowd->EndReached();
}

void AllyCollidingHandler::onTriggerEnter(pf::Collider& other) {
  if (!alive() || pastTheTrack()) return;
  if (other.gameObject().compareTag(Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER)) dieOnFragile();
}

void AllyCollidingHandler::dieOnFragile() {
  pf::GameObject* ch = character();
  if (!ch) return;
  disableOwnCollider();
  if (AlliesController* crowd = crowdOf()) {
    alliesController = crowd;
    crowd->KillAnAlly(*ch);
  }
  AudioManager::PlayOneShotIfAny("Death", 0.7f);
  // The flag makes alive() false, so a further contact can't kill the same character twice.
  selfStatus->isDeath(true);
  if (auto* fx = ch->getComponent<CharactersDeathFX>()) fx->DisplayDeathFX(CharactersDeathFX::kAllyOrNeutral);
  setEnabled(false);
}

void AllyCollidingHandler::onTriggerStay(pf::Collider& other) {
  if (!alive()) return;
  pf::GameObject& otherObj = other.gameObject();
  // Buttons are handled before the end-area test, so a member past the track can still press one.
  // The press repeats for as long as the overlap is reported.
  if (otherObj.compareTag(Utilities::TRIGGER_BUTTON_TAG)) {
    if (pf::Transform* button = otherObj.transform().parent()) trackHooks::pressButton(button->gameObject());
    return;
  }
  if (!otherObj.compareTag(Utilities::OBSTACLE_STANDARD_COLLIDER_TAG) || pastTheTrack()) return;
  if (!selfStatus->invulnerable) {
    dieOnObstacle(other);
    return;
  }
  // Invulnerable: a boosting crowd smashes destroyable obstacles; a jumping member just passes.
  pf::GameObject* ch = character();
  // The movement is looked up only on the character's direct parent, whereas crowdOf() searches
  // further up.
  pf::Transform* crowdT = ch ? ch->transform().parent() : nullptr;
  const AlliesMovement* movement = crowdT ? crowdT->gameObject().getComponent<AlliesMovement>() : nullptr;
  if (!movement || !movement->Boosting()) return;
  pf::Transform* obstacleT = otherObj.transform().parent();
  if (!obstacleT || !obstacleT->gameObject().compareTag(Utilities::DESTROYABLE_OBSTACLE_TAG)) return;
  // Several members reach it in one step: it is smashed, and explodes, once.
  if (obstacleT->gameObject().isPendingDestroy()) return;
  smash(other, obstacleT->gameObject());
}

void AllyCollidingHandler::dieOnObstacle(pf::Collider& other) {
  pf::GameObject* ch = character();
  if (!ch) return;
  disableOwnCollider();
  selfStatus->isDeath(true);
  // An obstacle that carries an EnemyColliderHandle is told about the contact as well.
  if (auto* enemy = other.gameObject().getComponent<EnemyColliderHandle>()) enemy->OnCollider();
  if (AlliesController* crowd = crowdOf()) {
    alliesController = crowd;
    crowd->KillAnAlly(*ch);
    AudioManager::PlayOneShotIfAny("Death", 0.7f);
  }
  if (auto* fx = ch->getComponent<CharactersDeathFX>()) fx->DisplayDeathFX(CharactersDeathFX::kAllyOrNeutral);
  haptics::Vibrate(VibrateKind::Vib_Light);
  if (pf::GameObject* body = ch->child(2)) body->setActive(false);
  setEnabled(false);
}

void AllyCollidingHandler::smash(pf::Collider& other, pf::GameObject& obstacle) {
  tempoFx.clear();
  AudioManager::PlayOneShotIfAny("Explosion", 0.5f);
  if (auto* markers = obstacle.getComponent<DestroyableObstacleFxPos>()) {
    // Positions are copied before the obstacle is destroyed, because the markers belong to it.
    // With three live markers, three explosions follow; an obstacle without the marker component
    // gets one, at the collider's position.
    for (pf::ObjectRef r : markers->destructionFxPos)
      if (pf::GameObject* m = scene().get(r)) tempoFx.push_back(m->transform().position());
  } else {
    tempoFx.push_back(other.transform().position());
  }
  scene().destroy(obstacle);
  if (destructionFXTemplate)
    for (const glm::vec3& p : tempoFx) {
      pf::GameObject& fx = pf::instantiate(scene(), *destructionFXTemplate.resolved,
                                           {.position = p, .rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
      // Each explosion is given its own delayed removal, 4 s after it appears.
      scene().destroy(fx, kDestructionFxSec);
    }
  haptics::Vibrate(VibrateKind::Vib_Heavy);
}
