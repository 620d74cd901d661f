#pragma once
// The physics of one scene: trigger volumes, solid contacts and rigid bodies,
// stepped by the scene on the fixed step.
//
//   pf::PhysicsWorld world({.gravity = {0, -9.81f, 0}});
//   world.attach(scene);   // colliders of this scene register with it from now
//   on
//
// One step, in order (why each phase sits where it does):
//   1. drop colliders and bodies that left since the last step (their pairs go
//   silently,
//      as the engine does: no exit for a disabled or destroyed collider)
//   2. read every collider's pose from its transform (code and tweens moved
//      them during the frame); static solids refit their tree, a trigger
//      without a body that moves leaves the trigger tree for the moving set
//      until it keeps still again
//   3. dynamic bodies: queued forces, then the Bullet step, then their poses go
//      back to the transforms, so the trigger pass sees where they ended up
//   4. trigger pass: each collider that carries a rigid body tests the cached
//      candidates it took from the trigger tree (and, for a trigger, the static
//      tree); the moving set is swept along z per layer pair that collides;
//      the exact shape test decides, and pairs are diffed against the last
//      step (sorted keys) into enter / stay / exit
//   5. solid contacts from Bullet's manifolds, diffed the same way
//   6. delivery, after the step: exits, enters, stays for triggers, then
//   collisions
//
// Trigger rules (the engine's): a pair reports when at least one side is a
// trigger and at least one side carries a rigid body (kinematic counts), the
// two are not on the same body, and their layers collide. Both objects receive
// the callback with the other collider, and so does the body's object when the
// collider sits on a child of it. Stay is sent at every step the pair overlaps,
// the entering step included. Callbacks go to enabled components.
//
// Solid contacts need a dynamic body on one side. Kinematic bodies and static
// solids join the Bullet world only while a dynamic body is near them, so a
// crowd of kinematic members costs nothing there.
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/scene/SceneSystem.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

class Collider;
class Rigidbody;
class Scene;

struct PhysicsWorldDef {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  PhysicsLayers layers{};
};

struct PhysicsStats {
  size_t colliders = 0;
  size_t triggerPairs = 0;  // overlapping trigger pairs after the last step
  size_t contactPairs = 0;  // touching solid pairs after the last step
  size_t bulletObjects = 0; // collision objects in the Bullet world
  uint64_t enters = 0, stays = 0, exits = 0; // trigger events delivered so far
  uint64_t treeQueries =
      0; // trigger-tree queries run so far (cached candidates save most)
};

class PhysicsWorld final : public SceneSystem {
public:
  explicit PhysicsWorld(const PhysicsWorldDef &def = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld &) = delete;
  PhysicsWorld &operator=(const PhysicsWorld &) = delete;

  // Registers with the scene (as its system and as the world its colliders
  // find) and takes in the colliders and bodies already active there. One world
  // per scene; detach undoes it.
  void attach(Scene &scene);
  void detach();
  // The world attached to a scene, or null.
  static PhysicsWorld *find(const Scene &scene);

  SystemPhase phase() const override { return SystemPhase::FixedStep; }
  void step(Scene &scene, float dt, float unscaledDt) override;
  void onObjectDestroyed(GameObject &obj) override;

  PhysicsLayers &layers();
  const PhysicsLayers &layers() const;
  glm::vec3 gravity() const;
  void setGravity(glm::vec3 g);

  // Queries see the poses of the last step (call syncTransforms first to see
  // code moves made since). Triggers are included unless hitTriggers is false.
  std::vector<Collider *> overlapSphere(glm::vec3 center, float radius,
                                        uint32_t layerMask = ~0u,
                                        bool hitTriggers = true) const;
  bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
               RaycastHit &hit, uint32_t layerMask = ~0u,
               bool hitTriggers = true) const;
  // Re-reads every collider's pose from its transform now.
  void syncTransforms();

  const PhysicsStats &stats() const;

  // Called by Collider / Rigidbody.
  void addCollider(Collider &c);
  void removeCollider(Collider &c);
  void addBody(Rigidbody &rb);
  void removeBody(Rigidbody &rb);
  void bodyModeChanged(Rigidbody &rb);

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace pf
