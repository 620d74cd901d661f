// The Bullet seam: rigid bodies, the dynamics step and solid contacts. Only
// dynamic bodies live in the Bullet world for good; kinematic bodies and static
// solids are brought in while a dynamic body is near them and leave again after
// a short idle spell.
#include "platform/physics/WorldImpl.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

// Tags kept in a Bullet object's user index. They tell how to read user index 2: a slot in bodies
// for kTagBody, an id in proxies for kTagStatic. User index 3 holds the layer for both.
constexpr int kTagBody = 1;
constexpr int kTagStatic = 2;
// The counter is raised before it is compared, so an object stays for 25 unwanted steps in a row
// and leaves on the 26th. This keeps one at the edge of reach from being added and removed over
// and over.
constexpr int kIdleStepsBeforeRemoval = 25;
constexpr float kProximityMargin = 0.5f; // world units around a dynamic body
constexpr float kContactSlop =
    0.01f; // Bullet keeps points a little apart; these count

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3 &v) {
  return {float(v.x()), float(v.y()), float(v.z())};
}
// Bullet's quaternion takes w last, glm's constructor takes it first; the two conversions reorder
// the parts.
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion &q) {
  return {float(q.w()), float(q.x()), float(q.y()), float(q.z())};
}
// The scale is dropped here because a WorldShape already has it multiplied into its sizes.
btTransform bt(const Pose &p) {
  return btTransform(bt(glm::normalize(p.rotation)), bt(p.position));
}

// Where the Bullet shape of a world shape sits in the world.
btTransform placementOf(const WorldShape &s) {
  btTransform placement;
  placement.setIdentity();
  switch (s.kind) {
  case ShapeKind::Box: {
    placement.setOrigin(bt(s.p0));
    const glm::mat3 &a = s.axes;
    // glm stores columns while btMatrix3x3 takes its values row by row, so the x parts of all
    // three axes come first.
    placement.setBasis(btMatrix3x3(a[0].x, a[1].x, a[2].x, a[0].y, a[1].y,
                                   a[2].y, a[0].z, a[1].z, a[2].z));
    break;
  }
  case ShapeKind::Sphere:
    placement.setOrigin(bt(s.p0));
    break;
  case ShapeKind::Capsule: {
    const glm::vec3 seg = s.p1 - s.p0;
    const float len = glm::length(seg);
    placement.setOrigin(bt(0.5f * (s.p0 + s.p1)));
    // btCapsuleShape runs along its local y axis, so the rotation turns y onto the segment. A
    // segment of almost no length has no direction; it keeps the identity rotation and avoids a
    // division by zero.
    if (len > 1e-6f)
      placement.setRotation(shortestArcQuat(btVector3(0, 1, 0), bt(seg / len)));
    break;
  }
  }
  return placement;
}

// A Bullet shape for a world shape and its placement in the world.
std::unique_ptr<btCollisionShape> makeShape(const WorldShape &s,
                                            btTransform &placement) {
  placement = placementOf(s);
  switch (s.kind) {
  case ShapeKind::Box:
    // Sizes have a floor of 0.001 so that a collider scaled to zero still gives Bullet a shape
    // with some volume.
    return std::make_unique<btBoxShape>(
        bt(glm::max(s.halfExtents, glm::vec3(1e-3f))));
  case ShapeKind::Sphere:
    return std::make_unique<btSphereShape>(std::max(s.radius, 1e-3f));
  case ShapeKind::Capsule:
    // Bullet's capsule height is the distance between the two cap centres, which is just what p0
    // and p1 are, so no radius is taken off.
    return std::make_unique<btCapsuleShape>(std::max(s.radius, 1e-3f),
                                            glm::length(s.p1 - s.p0));
  }
  return nullptr;
}

// Compares only what a Bullet shape is built from. Position and orientation are left out on
// purpose: those belong to the placement and can change without a rebuild.
bool sameSize(const WorldShape &a, const WorldShape &b) {
  constexpr float kEps = 1e-5f;
  if (a.kind != b.kind)
    return false;
  if (std::abs(a.radius - b.radius) > kEps)
    return false;
  if (glm::any(glm::greaterThan(glm::abs(a.halfExtents - b.halfExtents),
                                glm::vec3(kEps))))
    return false;
  return std::abs(glm::length(a.p1 - a.p0) - glm::length(b.p1 - b.p0)) <= kEps;
}

// Damping per second (the engine's drag) to Bullet's fraction kept per second.
btScalar toDamping(float drag) {
  // Bullet multiplies velocity by pow(1 - damping, dt), so 1 - exp(-drag) makes that exp(-drag *
  // dt). Drag 0 gives 0 and drag 1 gives about 0.632; negative drag counts as 0.
  return btScalar(
      std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f));
}

// Decides which pairs reach Bullet's narrow phase. Once installed on the pair cache it replaces
// Bullet's own group and mask test, so the rules below are the ones that count. It reads bodies
// through the user indices, which must therefore be set before an object is added to the world.
class LayerFilter final : public btOverlapFilterCallback {
public:
  explicit LayerFilter(PhysicsWorld::Impl &w) : w_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy *p0,
                               btBroadphaseProxy *p1) const override {
    const auto *a = static_cast<const btCollisionObject *>(p0->m_clientObject);
    const auto *b = static_cast<const btCollisionObject *>(p1->m_clientObject);
    // Solid contacts need a dynamic body; kinematic and static pairs never
    // report.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
      return false;
    if (!w_.layers.collides(a->getUserIndex3(), b->getUserIndex3()))
      return false;
    // Two bodies with the same collisionGroup pass through each other; group 0 means no group, so
    // two bodies at 0 still collide.
    if (a->getUserIndex() == kTagBody && b->getUserIndex() == kTagBody) {
      const int ga = w_.bodies[size_t(a->getUserIndex2())].rb->collisionGroup;
      const int gb = w_.bodies[size_t(b->getUserIndex2())].rb->collisionGroup;
      if (ga != 0 && ga == gb)
        return false;
    }
    return true;
  }

private:
  PhysicsWorld::Impl &w_;
};

} // namespace

void PhysicsWorld::Impl::setUpBullet() {
  // Bullet's default pools hold 4,096 manifolds and 4,096 pair algorithms (4.3 MB, all written
  // at start for the free lists); a level keeps a dozen manifolds alive. Past the pools Bullet
  // allocates from the heap, so a bigger crush only costs a little speed.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kCollisionAlgorithmPoolSize;
  // Each object here keeps raw pointers to ones made before it, which fixes the order of
  // construction.
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(
      dispatcher.get(), broadphase.get(), solver.get(), config.get());
  dynamics->setGravity(
      btVector3(0, 0, 0)); // per body, so useGravity can switch it
  filter = std::make_unique<LayerFilter>(*this);
  dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
}

// The destroy helpers still call into dynamics, so bodies and statics go first. The world is freed
// before the filter, solver, broadphase and dispatcher it points to, and config goes last.
void PhysicsWorld::Impl::tearDownBullet() {
  for (auto &b : bodies)
    destroyBodyBullet(b);
  for (auto &p : proxies)
    destroyStaticBullet(p);
  dynamics.reset();
  filter.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  config.reset();
}

// The body leaves the world before it is freed, and is freed before the motion state and shapes,
// to which it holds raw pointers.
void PhysicsWorld::Impl::destroyBodyBullet(BodyProxy &b) {
  if (b.body && b.inWorld)
    dynamics->removeRigidBody(b.body.get());
  b.inWorld = false;
  b.body.reset();
  b.motion.reset();
  b.compound.reset();
  b.childShapes.clear();
  b.builtSolids.clear();
}

void PhysicsWorld::Impl::destroyStaticBullet(ColliderProxy &p) {
  if (!p.bullet)
    return;
  if (p.bullet->inWorld)
    dynamics->removeCollisionObject(p.bullet->object.get());
  p.bullet.reset();
}

// A solid of the body changed size (its scale or designer values) since the
// body's shape was built: Bullet holds copies, so it must be rebuilt.
bool PhysicsWorld::Impl::solidsResized(const BodyProxy &b) const {
  // builtShapes was filled in the order of solids, so equal indices mean the same collider as long
  // as the list itself has not changed; a different count already calls for a rebuild.
  if (b.builtShapes.size() != b.solids.size())
    return true;
  for (size_t i = 0; i < b.solids.size(); ++i)
    if (!sameSize(b.builtShapes[i], proxies[b.solids[i]].shape))
      return true;
  return false;
}

// Solids that moved on their body since the last step (a part animated on a
// kinematic fighter): the compound's child placements follow, no rebuild.
void PhysicsWorld::Impl::placeSolids(BodyProxy &b) {
  if (!b.compound || b.builtSolids.empty())
    return;
  // Child placements are relative to the body, so b.pose has to be current when this is called;
  // stepDynamics refreshes it just before.
  const btTransform toBody = bt(b.pose).inverse();
  bool changed = false;
  for (size_t i = 0; i < b.builtSolids.size(); ++i) {
    const int child = static_cast<int>(i);
    const btTransform now = toBody * placementOf(proxies[b.builtSolids[i]].shape);
    const btTransform &was = b.compound->getChildTransform(child);
    // The limits are about 0.0001 units of movement (squared here) and roughly 0.16 degrees of
    // turn. The dot product is taken as an absolute value because q and -q are the same rotation.
    if ((now.getOrigin() - was.getOrigin()).length2() > 1e-8f ||
        std::abs(now.getRotation().dot(was.getRotation())) < 1.0f - 1e-6f) {
      // The false puts off the compound's bounds, which are then recalculated once after the loop
      // instead of once per child.
      b.compound->updateChildTransform(child, now, false);
      changed = true;
    }
  }
  if (changed)
    b.compound->recalculateLocalAabb();
}

// Before a body takes part in a Bullet step: built when new or when its
// solids changed, rebuilt when one changed size, placed anew when one only
// moved on it.
void PhysicsWorld::Impl::refreshBodyShape(uint32_t slot) {
  BodyProxy &b = bodies[slot];
  if (b.shapeDirty || !b.body || solidsResized(b))
    buildBody(slot);
  else
    placeSolids(b);
}

// Builds a new compound from the body's solids and gives it to a new or existing btRigidBody. The
// body is out of the world afterwards; modeDirty makes stepDynamics call configureBody, which sets
// mass and inertia for the new shape. Pose and proxy shapes must be current, since the children
// are placed from both.
void PhysicsWorld::Impl::buildBody(uint32_t slot) {
  Impl &w = *this;
  BodyProxy &b = w.bodies[slot];
  if (b.body && b.inWorld)
    w.dynamics->removeRigidBody(b.body.get());
  b.inWorld = false;
  auto compound = std::make_unique<btCompoundShape>();
  std::vector<std::unique_ptr<btCollisionShape>> children;
  const btTransform toBody = bt(b.pose).inverse();
  b.builtShapes.clear();
  // Children are added in the order of b.solids, so a compound child index is also an index into
  // builtSolids. collectContacts depends on this to find the collider behind a contact.
  for (uint32_t id : b.solids) {
    btTransform place;
    b.builtShapes.push_back(w.proxies[id].shape);
    auto shape = makeShape(w.proxies[id].shape, place);
    compound->addChildShape(toBody * place, shape.get());
    children.push_back(std::move(shape));
  }
  const bool hollow = b.solids.empty();
  if (hollow) {
    // A body carrying only triggers still needs a shape to move; it never
    // touches anything.
    auto probe = std::make_unique<btSphereShape>(0.05f);
    btTransform id;
    id.setIdentity();
    compound->addChildShape(id, probe.get());
    children.push_back(std::move(probe));
  }
  if (!b.body) {
    b.motion = std::make_unique<btDefaultMotionState>(bt(b.pose));
    // Mass 0 is only a placeholder until configureBody sets the real one.
    btRigidBody::btRigidBodyConstructionInfo info(0, b.motion.get(),
                                                  compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kTagBody);
    b.body->setUserIndex2(int(slot));
  } else {
    b.body->setCollisionShape(compound.get());
  }
  int flags = b.body->getCollisionFlags();
  // Without contact response the probe sphere pushes nothing. Its contacts are not reported
  // either, because builtSolids is empty and collectContacts finds no collider for it. The flag is
  // cleared again once the body gains a solid.
  flags = hollow ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                 : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.body->setCollisionFlags(flags);
  // A body has one layer in the broadphase, that of its first solid, or its object's when it has
  // none.
  b.body->setUserIndex3(hollow ? (b.object->layer & 31)
                               : w.proxies[b.solids[0]].layer);
  // The old compound and children are freed by these assignments, so they must come after
  // setCollisionShape has pointed the body at the new ones.
  b.compound = std::move(compound);
  b.childShapes = std::move(children);
  b.builtSolids = b.solids;
  b.shapeDirty = false;
  b.modeDirty = true;
}

// Switches a body between dynamic and kinematic, or applies a new mass. It is taken out of the
// world first, because Bullet sorts bodies by their mass and flags when they are added. A dynamic
// body goes straight back in; a kinematic one stays out until stepDynamics finds it wanted.
void PhysicsWorld::Impl::configureBody(BodyProxy &b) {
  Impl &w = *this;
  btRigidBody &body = *b.body;
  if (b.inWorld)
    w.dynamics->removeRigidBody(&body);
  b.inWorld = false;
  const bool dynamic = !b.rb->isKinematic();
  // Bullet treats mass 0 as static, so a dynamic body gets at least 0.0001.
  const float mass = std::max(b.rb->mass, 1e-4f);
  if (dynamic) {
    btVector3 inertia(0, 0, 0);
    b.compound->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.setCollisionFlags(body.getCollisionFlags() &
                           ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Without this flag addRigidBody would replace the body's gravity with the world's, which is
    // zero.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setWorldTransform(bt(b.pose));
    body.setInterpolationWorldTransform(bt(b.pose));
    body.setLinearVelocity(bt(b.rb->velocity_));
    body.setAngularVelocity(bt(b.rb->angularVelocity_));
    body.updateInertiaTensor();
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    w.dynamics->addRigidBody(&body);
    b.inWorld = true;
    // There is no written pose to compare with now, so the next check in stepDynamics counts the
    // body as moved and places it afresh.
    b.hasWritten = false;
  } else {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags(body.getCollisionFlags() |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    // A sleeping kinematic body would no longer have its pose picked up by Bullet, so it is kept
    // awake.
    body.forceActivationState(DISABLE_DEACTIVATION);
  }
  b.dynamicInBullet = dynamic;
  // The raw mass is stored, not the clamped one: stepDynamics compares it with rb.mass, and a mass
  // below 0.0001 would otherwise look changed at each step.
  b.builtMass = b.rb->mass;
  b.modeDirty = false;
}

// Replays the forces queued on the Rigidbody in the order they were added, then empties the queue.
// Force and Acceleration act over the coming step; Impulse and VelocityChange alter the velocity
// at once.
void PhysicsWorld::Impl::applyPending(BodyProxy &b, float dt) {
  Impl &w = *this;
  Rigidbody &rb = *b.rb;
  btRigidBody &body = *b.body;
  const float mass = std::max(rb.mass, 1e-4f);
  const btVector3 origin = body.getCenterOfMassPosition();
  auto linear = [&](glm::vec3 f, ForceMode mode, const btVector3 *at) {
    btVector3 v = bt(f);
    // Bullet wants the point relative to the centre of mass. With no point the arm is zero and the
    // push causes no spin.
    const btVector3 rel = at ? *at - origin : btVector3(0, 0, 0);
    switch (mode) {
    case ForceMode::Force:
      body.applyForce(v, rel);
      break;
    case ForceMode::Acceleration:
      // Multiplying by mass cancels Bullet's division by it: an acceleration of 10 on mass 2
      // becomes a force of 20, which again accelerates the body by 10.
      body.applyForce(v * mass, rel);
      break;
    case ForceMode::Impulse:
      body.applyImpulse(v, rel);
      break;
    case ForceMode::VelocityChange:
      body.applyImpulse(v * mass, rel);
      break;
    }
  };
  for (const auto &f : rb.pending_) {
    switch (f.kind) {
    case Rigidbody::PendingForce::Linear:
      linear(f.vec, f.mode, nullptr);
      break;
    case Rigidbody::PendingForce::AtPoint: {
      const btVector3 at = bt(f.point);
      linear(f.vec, f.mode, &at);
      break;
    }
    case Rigidbody::PendingForce::Torque:
      switch (f.mode) {
      case ForceMode::Force:
        body.applyTorque(bt(f.vec));
        break;
      case ForceMode::Impulse:
        body.applyTorqueImpulse(bt(f.vec));
        break;
      case ForceMode::Acceleration:
        // These two modes ignore inertia and so write the velocity directly. setAngularVelocity
        // does not apply the angular factor, hence the product by hand, which keeps frozen axes
        // still.
        body.setAngularVelocity(body.getAngularVelocity() +
                                bt(f.vec) * dt * body.getAngularFactor());
        break;
      case ForceMode::VelocityChange:
        body.setAngularVelocity(body.getAngularVelocity() +
                                bt(f.vec) * body.getAngularFactor());
        break;
      }
      break;
    case Rigidbody::PendingForce::Explosion: {
      // An explosion packs its three numbers into vec, with the centre in point. Distance is
      // measured to the nearest point of the body's solids, not to its origin. With radius 4 and
      // distance 1 the falloff is 0.75; a radius of 0 or less means full force at any distance.
      const float force = f.vec.x, radius = f.vec.y, upwards = f.vec.z;
      const glm::vec3 center = f.point;
      const glm::vec3 closest = w.closestPointOnBody(b, center);
      const float dist = glm::length(closest - center);
      if (radius > 0.0f && dist > radius)
        break;
      const float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
      // upwards lowers the centre for the direction only, giving the push more lift; the falloff
      // still uses the real distance. When both points coincide the push goes straight up.
      glm::vec3 dir = closest - (center - glm::vec3(0.0f, upwards, 0.0f));
      const float len = glm::length(dir);
      dir = len > 1e-6f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
      const btVector3 at = bt(closest);
      linear(dir * force * falloff, f.mode, &at);
      break;
    }
    }
  }
  if (!rb.pending_.empty())
    body.activate(true);
  rb.pending_.clear();
}

// A negative bestD means no solid has been looked at yet. A body without solids yields its own
// position.
glm::vec3 PhysicsWorld::Impl::closestPointOnBody(const BodyProxy &b,
                                                 glm::vec3 p) const {
  glm::vec3 best = b.pose.position;
  float bestD = -1.0f;
  for (uint32_t id : b.solids) {
    const glm::vec3 c = closestPoint(proxies[id].shape, p);
    const float d = glm::dot(c - p, c - p);
    if (bestD < 0.0f || d < bestD) {
      bestD = d;
      best = c;
    }
  }
  return best;
}

// Runs one physics step: prepares the dynamic bodies, brings nearby kinematic bodies and static
// solids into the Bullet world, steps it, and writes the results to transforms and rigid bodies.
// It leaves builtSolids and velocityBeforeStep behind for collectContacts.
void PhysicsWorld::Impl::stepDynamics(float dt) {
  if (dynamicBodyIds.empty())
    return; // nothing can move or touch: Bullet is not stepped
  // Dynamic bodies: shape, mode, teleports by code, queued velocity and forces.
  dynamicTree.clear();
  std::vector<Aabb> reach;
  reach.reserve(dynamicBodyIds.size());
  for (uint32_t slot : dynamicBodyIds) {
    BodyProxy &b = bodies[slot];
    Rigidbody &rb = *b.rb;
    uint64_t chain;
    b.pose = poses.objectPose(b.object->transform(), chain);
    refreshBodyShape(slot);
    if (b.modeDirty || !b.dynamicInBullet || b.builtMass != rb.mass)
      configureBody(b);
    btRigidBody &body = *b.body;
    // The pose is compared with the one written after the last step, so only a change made from
    // outside counts as a teleport. Doing this for unmoved bodies too would wake sleeping ones at
    // each step.
    const bool moved =
        !b.hasWritten ||
        glm::length(b.pose.position - b.written.position) > 1e-4f ||
        std::abs(glm::dot(b.pose.rotation, b.written.rotation)) < 1.0f - 1e-6f;
    if (moved) {
      body.setWorldTransform(bt(b.pose));
      body.setInterpolationWorldTransform(bt(b.pose));
      body.activate(true);
    }
    // Bullet's own velocity carries on from step to step; the Rigidbody's value replaces it only
    // when code has set it.
    if (rb.velocitySet_)
      body.setLinearVelocity(bt(rb.velocity_)), body.activate(true);
    if (rb.angularVelocitySet_)
      body.setAngularVelocity(bt(rb.angularVelocity_)), body.activate(true);
    rb.velocitySet_ = rb.angularVelocitySet_ = false;
    const uint32_t c = rb.constraints_;
    // The factors come before applyPending because Bullet multiplies forces and impulses by them
    // as they are applied.
    body.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1,
                                   (c & FreezePositionY) ? 0 : 1,
                                   (c & FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1,
                                    (c & FreezeRotationY) ? 0 : 1,
                                    (c & FreezeRotationZ) ? 0 : 1));
    // Bullet stores this as acceleration times mass, so it has to follow configureBody.
    body.setGravity(rb.useGravity ? bt(gravity) : btVector3(0, 0, 0));
    body.setDamping(toDamping(rb.drag), toDamping(rb.angularDrag));
    applyPending(b, dt);
    // Taken after the queued impulses but before the solver, which changes it on impact; contacts
    // report this approach velocity.
    b.velocityBeforeStep = gl(body.getLinearVelocity());
    btVector3 mn, mx;
    body.getAabb(mn, mx);
    // The box covers the distance the body can travel in the step plus the margin: at 10 units per
    // second and dt 0.02, an axis grows by 0.2 + 0.5 = 0.7 on both sides.
    const glm::vec3 grow = glm::abs(gl(body.getLinearVelocity())) * dt +
                           glm::vec3(kProximityMargin);
    const Aabb box{gl(mn) - grow, gl(mx) + grow};
    reach.push_back(box);
    dynamicTree.insert(toVolume(box),
                       reinterpret_cast<void *>(uintptr_t(slot)));
  }

  // Who is near a dynamic body this step.
  for (const Aabb &box : reach)
    forEachLeaf(staticTree, box,
                [this](uint32_t id) { proxies[id].wanted = true; });
  // The search runs the other way round here: each kinematic solid looks for dynamic boxes, and
  // one hit is enough to want the whole body.
  for (uint32_t id : bodySolidIds) {
    const ColliderProxy &p = proxies[id];
    BodyProxy &b = bodies[p.body];
    if (b.rb->isKinematic() && !b.wanted)
      forEachLeaf(dynamicTree, p.aabb, [&b](uint32_t) { b.wanted = true; });
  }

  for (uint32_t slot : kinematicBodyIds) {
    BodyProxy &b = bodies[slot];
    if (!b.wanted && !b.inWorld)
      continue;
    uint64_t chain;
    b.pose = poses.objectPose(b.object->transform(), chain);
    if (b.wanted) {
      b.idleSteps = 0;
      refreshBodyShape(slot);
      if (b.modeDirty || b.dynamicInBullet)
        configureBody(b);
      // Bullet reads a kinematic body's pose from its motion state during the step and derives its
      // velocity from the change, so a moving platform can carry or push what it touches.
      b.motion->setWorldTransform(bt(b.pose));
      if (!b.inWorld) {
        // On entry both transforms are set to the present pose. Otherwise the way covered while it
        // was out of the world would count as movement within one step and give a huge velocity.
        b.body->setWorldTransform(bt(b.pose));
        b.body->setInterpolationWorldTransform(bt(b.pose));
        dynamics->addRigidBody(b.body.get());
        b.inWorld = true;
      }
    } else if (++b.idleSteps > kIdleStepsBeforeRemoval) {
      dynamics->removeRigidBody(b.body.get());
      b.inWorld = false;
    } else {
      // An idle body still in the world keeps following its object until it is removed.
      b.motion->setWorldTransform(bt(b.pose));
    }
    b.wanted = false;
  }

  for (uint32_t id : staticSolidIds) {
    ColliderProxy &p = proxies[id];
    if (!p.wanted && !(p.bullet && p.bullet->inWorld))
      continue;
    if (p.wanted) {
      if (!p.bullet)
        p.bullet = std::make_unique<StaticObject>();
      StaticObject &s = *p.bullet;
      btTransform place;
      // A static solid gets a new Bullet shape only when it is new or resized; if it just moved,
      // placementOf is enough. It leaves the world first because assigning s.shape frees the shape
      // the object still points to.
      if (!s.object || !sameSize(s.builtFrom, p.shape)) {
        if (s.inWorld)
          dynamics->removeCollisionObject(s.object.get());
        s.inWorld = false;
        s.shape = makeShape(p.shape, place);
        if (!s.object) {
          s.object = std::make_unique<btCollisionObject>();
          s.object->setUserIndex(kTagStatic);
          s.object->setUserIndex2(int(id));
        }
        s.object->setCollisionShape(s.shape.get());
        s.builtFrom = p.shape;
      } else {
        place = placementOf(p.shape);
      }
      s.object->setUserIndex3(p.layer);
      s.object->setWorldTransform(place);
      s.idleSteps = 0;
      if (!s.inWorld) {
        dynamics->addCollisionObject(
            s.object.get(), btBroadphaseProxy::StaticFilter,
            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        s.inWorld = true;
      }
    } else if (++p.bullet->idleSteps > kIdleStepsBeforeRemoval) {
      dynamics->removeCollisionObject(p.bullet->object.get());
      p.bullet->inWorld = false;
    }
    p.wanted = false;
  }

  // Zero substeps makes Bullet take exactly one step of length dt, with no time carried over and
  // no interpolated poses.
  dynamics->stepSimulation(dt, 0, dt);

  // Poses back to the transforms, parents first.
  for (uint32_t slot : dynamicBodyIds) {
    BodyProxy &b = bodies[slot];
    const btTransform &t = b.body->getWorldTransform();
    const glm::vec3 pos = gl(t.getOrigin());
    const glm::quat rot = glm::normalize(gl(t.getRotation()));
    Transform &tr = b.object->transform();
    tr.setPosition(pos);
    tr.setRotation(rot);
    b.written.position = pos;
    b.written.rotation = rot;
    b.hasWritten = true;
    b.pose.position = pos;
    b.pose.rotation = rot;
    b.rb->velocity_ = gl(b.body->getLinearVelocity());
    b.rb->angularVelocity_ = gl(b.body->getAngularVelocity());
  }
  // Cached poses date from before the write, so they are dropped ahead of the reads below.
  poses.invalidate();
  // The written pose, read back through the hierarchy, is what the next step
  // compares with.
  for (uint32_t slot : dynamicBodyIds) {
    // Going through a parent's transform and back adds rounding, and a parent may itself be a body
    // that moved. Comparing with Bullet's raw pose could mistake either for a teleport.
    BodyProxy &b = bodies[slot];
    uint64_t chain;
    const Pose p = poses.objectPose(b.object->transform(), chain);
    b.written.position = p.position;
    b.written.rotation = p.rotation;
  }
}

// Brings the proxies of all solids and triggers on dynamic bodies up to the poses stepDynamics
// wrote. The lists are rebuilt at most once, after the loops.
void PhysicsWorld::Impl::syncDynamicColliders() {
  for (uint32_t slot : dynamicBodyIds) {
    const BodyProxy &b = bodies[slot];
    for (uint32_t id : b.solids)
      syncProxy(id);
    for (uint32_t id : b.triggers)
      syncProxy(id);
  }
  if (listsDirty)
    rebuildLists();
}

// Turns Bullet's manifolds into one ContactRecord per pair of colliders, holding all their
// touching points. It must follow stepDynamics, and clears the old records even when there is no
// dynamic body left.
void PhysicsWorld::Impl::collectContacts() {
  contacts.clear();
  if (dynamicBodyIds.empty())
    return;
  // Maps a Bullet object to a proxy id. A static object carries the id itself; for a body the
  // contact's child index picks the solid from builtSolids, and an index outside that list gives
  // kNone.
  auto colliderOf = [this](const btCollisionObject *o, int index) -> uint32_t {
    if (o->getUserIndex() == kTagStatic)
      return uint32_t(o->getUserIndex2());
    if (o->getUserIndex() != kTagBody)
      return kNone;
    const BodyProxy &b = bodies[size_t(o->getUserIndex2())];
    if (index < 0 || size_t(index) >= b.builtSolids.size())
      return kNone;
    return b.builtSolids[size_t(index)];
  };
  // Dynamic bodies give their velocity from before the step, kinematic ones the velocity Bullet
  // derived from their motion. A static object is no btRigidBody, so the upcast returns null and
  // the velocity is zero.
  auto velocityOf = [this](const btCollisionObject *o) {
    if (o->getUserIndex() == kTagBody) {
      const BodyProxy &b = bodies[size_t(o->getUserIndex2())];
      if (b.dynamicInBullet)
        return b.velocityBeforeStep;
    }
    const btRigidBody *rb = btRigidBody::upcast(o);
    return rb ? gl(rb->getLinearVelocity()) : glm::vec3(0.0f);
  };
  const int n = dispatcher->getNumManifolds();
  for (int m = 0; m < n; ++m) {
    const btPersistentManifold *man = dispatcher->getManifoldByIndexInternal(m);
    const btCollisionObject *o0 = man->getBody0();
    const btCollisionObject *o1 = man->getBody1();
    for (int k = 0; k < man->getNumContacts(); ++k) {
      const btManifoldPoint &pt = man->getContactPoint(k);
      // A positive distance is a gap: points up to 0.01 apart count as touching, wider ones are
      // dropped.
      if (pt.getDistance() > kContactSlop)
        continue;
      const uint32_t c0 = colliderOf(o0, pt.m_index0),
                     c1 = colliderOf(o1, pt.m_index1);
      if (c0 == kNone || c1 == kNone || c0 == c1)
        continue;
      if (!proxies[c0].alive || !proxies[c1].alive)
        continue;
      // LayerFilter knows one layer per body, while its solids may be on several, so the two
      // colliders are checked here by their own layers.
      if (!layers.collides(proxies[c0].layer, proxies[c1].layer))
        continue;
      const uint64_t key = pairKey(c0, c1);
      auto it =
          std::find_if(contacts.begin(), contacts.end(),
                       [key](const ContactRecord &r) { return r.key == key; });
      if (it == contacts.end()) {
        ContactRecord r;
        r.key = key;
        // The lower id becomes a, whatever order Bullet used. With c0 = 7 and c1 = 3, a is 3 and b
        // is 7, so velocityA comes from o1.
        r.a = std::min(c0, c1);
        r.b = std::max(c0, c1);
        const bool zeroIsA = c0 == r.a;
        r.velocityA = velocityOf(zeroIsA ? o0 : o1);
        r.velocityB = velocityOf(zeroIsA ? o1 : o0);
        contacts.push_back(std::move(r));
        it = contacts.end() - 1;
      }
      // Bullet's normal points from body 1 towards body 0.
      const glm::vec3 normalTo0 = gl(pt.m_normalWorldOnB);
      ContactPoint cp;
      cp.point =
          0.5f * (gl(pt.getPositionWorldOnA()) + gl(pt.getPositionWorldOnB()));
      // Stored normals point towards a. In the example above body 0 is b, so Bullet's normal is
      // turned round.
      cp.normal = c0 == it->a ? normalTo0 : -normalTo0;
      cp.separation = float(pt.getDistance());
      it->points.push_back(cp);
    }
  }
  // Sorting by key makes the order depend on the colliders' ids and not on how Bullet happens to
  // list its manifolds.
  std::sort(contacts.begin(), contacts.end(),
            [](const ContactRecord &x, const ContactRecord &y) {
              return x.key < y.key;
            });
}

} // namespace pf
