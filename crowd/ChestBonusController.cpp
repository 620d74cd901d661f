/*
 * Bursts the chest in one call: show the effect, gather the bodies, push them, then switch the
 * chest off. Bodies come from a physics query around the chest and from the coin list.
 */
#include "crowd/ChestBonusController.h"

#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>

void ChestBonusController::start() { rigidBody = gameObject().getComponent<pf::Rigidbody>(); }

void ChestBonusController::ChestDestroy() {
  if (pf::GameObject* fx = scene().get(chestExplosion)) {
    fx->setActive(true);
    if (auto* ps = fx->getComponent<pf::ParticleSystem>()) ps->play();
  }
  const glm::vec3 at = transform().position();
  std::vector<pf::Rigidbody*> bodies;
  auto addBody = [&bodies](pf::Rigidbody* b) {
    // A body with several colliders turns up several times in the query; kept once, it gets a
    // single push.
    if (b && std::find(bodies.begin(), bodies.end(), b) == bodies.end()) bodies.push_back(b);
  };
  // Without a collider of its own the chest has no world to query, and only the coins are thrown.
  auto* own = gameObject().getComponent<pf::Collider>();
  if (pf::PhysicsWorld* world = own ? own->world() : nullptr)
    for (pf::Collider* c : world->overlapSphere(at, GATHER_RADIUS)) addBody(c->attachedRigidbody());
  // The coins were hidden, so no query could see them: they are the loose bodies the burst
  // is for, and are thrown with the rest.
  for (pf::ObjectRef r : coins)
    if (pf::GameObject* coin = scene().get(r)) {
      coin->setActive(true);
      addBody(coin->getComponent<pf::Rigidbody>());
    }
  // One unit below the chest: a point 4 units from the chest is at most 5 from this centre, which
  // is the blast radius.
  const glm::vec3 centre = at - glm::vec3(0.0f, 1.0f, 0.0f);
  for (pf::Rigidbody* b : bodies)
    b->addExplosionForce(EXPLOSION_FORCE, centre, EXPLOSION_RADIUS, EXPLOSION_UPWARD, pf::ForceMode::Force);
  gameObject().setActive(false);
}
