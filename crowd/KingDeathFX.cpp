/*
 * Throws the effect's inner body once and turns its terrain contacts into short-lived splash
 * instances. Contacts reported to the effect itself or relayed by the piece on the body both end
 * in onPieceEntered, so they draw on one shared count and differ only in where the splash appears.
 */
#include "crowd/KingDeathFX.h"

#include "crowd/ThemeColours.h"
#include "game/Utilities.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

void KingDeathFX::start() {
  pf::GameObject* outer = gameObject().child(0);
  pf::GameObject* body = outer ? outer->child(0) : nullptr;
  if (auto* rb = body ? body->getComponent<pf::Rigidbody>() : nullptr) rb->addForce(direction * force);
}

void KingDeathFX::onTriggerEnter(pf::Collider& other) { onPieceEntered(other, transform().position()); }

void KingDeathFX::onPieceEntered(pf::Collider& other, const glm::vec3& at) {
  // With playTimes 2, the third terrain contact finds playedTimes at 2 and returns; the default of
  // 0 allows no splash.
  if (!other.gameObject().compareTag(Utilities::TERRAIN_TAG) || playedTimes >= playTimes) return;
  // Counted before the template check, so a contact without a template still uses up a play.
  ++playedTimes;
  if (!deathFXTemplate) return;
  pf::GameObject& fx = pf::instantiate(scene(), *deathFXTemplate.resolved,
                                       {.position = at, .rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
  if (!king1.empty())
    if (auto* ps = fx.getComponentInChildren<pf::ParticleSystem>(true)) ps->edit().material = king1;
  if (pf::GameObject* first = fx.child(0)) first->setActive(false);
  themeColours::playEffects(fx);
  scene().destroy(fx, kLingerSec);
}

void KingDeathFXPiece::onTriggerEnter(pf::Collider& other) {
  // The nearest ancestor effect takes the contact and the walk stops, so one contact is never
  // counted by two effects.
  for (pf::Transform* t = transform().parent(); t; t = t->parent())
    if (auto* fx = t->gameObject().getComponent<KingDeathFX>()) {
      fx->onPieceEntered(other, transform().position());
      return;
    }
}
