#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/WorldImpl.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

namespace pf {

namespace {

// Fat margin of tree leaves: a trigger that wobbles inside it stays in the
// trigger tree, and a moving static solid is refitted only when it leaves it.
constexpr float kTreeMargin = 0.1f;
// Steps a moving trigger without a body must keep still before it goes back
// into the trigger tree (whose new leaf makes nearby queriers query again).
constexpr uint16_t kSettleSteps = 25;
// Tree changes kept for the queriers' caches; a querier further behind queries
// again.
constexpr size_t kTreeLogKeep = 256;

// The designer values a shape is built from besides the pose.
glm::vec4 dimsOf(const Collider &c) {
  switch (c.shapeKind()) {
  case ShapeKind::Box:
    return glm::vec4(static_cast<const BoxCollider &>(c).size, 0.0f);
  case ShapeKind::Sphere:
    return glm::vec4(static_cast<const SphereCollider &>(c).radius, 0.0f, 0.0f,
                     1.0f);
  case ShapeKind::Capsule: {
    const auto &cap = static_cast<const CapsuleCollider &>(c);
    return glm::vec4(cap.radius, cap.height, static_cast<float>(cap.direction),
                     2.0f);
  }
  }
  return glm::vec4(0.0f);
}

// Float by float: the pose was just written field by field, and wide loads
// over narrow stores stall the pipeline.
bool samePose(const Pose &a, const Pose &b) {
  return a.position == b.position && a.rotation == b.rotation &&
         a.scale == b.scale;
}

// Bit for bit (-0 differs from 0): what a kept shape frame was built from.
template <typename T> bool sameBits(const T &a, const T &b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The world each scene's colliders register with. A handful of entries at most.
std::vector<std::pair<const Scene *, PhysicsWorld *>> &sceneWorlds() {
  static std::vector<std::pair<const Scene *, PhysicsWorld *>> table;
  return table;
}

// Folds one transform's address into its parent's key, so the result stands for the whole path up
// to the root. Moving any ancestor under a new parent changes the key, which is how syncProxy
// notices that a collider may belong to another body.
uint64_t mixChain(uint64_t parent, const void *t) {
  uint64_t h = parent ^ reinterpret_cast<uintptr_t>(t);
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

[[gnu::always_inline]] inline bool plainLocal(const Transform &t) {
  return isIdentity(t.localRotation) && isUnitScale(t.localScale);
}

// +0 in every lane, bit for bit.
[[gnu::always_inline]] inline bool atOrigin(const glm::vec3 &v) {
  static const glm::vec3 kZero{0.0f};
  return std::memcmp(&v, &kZero, sizeof v) == 0;
}

[[gnu::always_inline]] inline bool isFinite(const glm::quat &q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
         std::isfinite(q.w);
}

// Most parents in this game are unrotated and unscaled (the crowd object, track
// modules), so those cases skip the quaternion work. A child at its turned
// parent's origin (a member's collider object) skips the turn of its offset:
// glm's product of a finite rotation and +0 is +0 in every lane, and the sum
// with +0 is kept (it makes a -0 position +0, as the full sum does).
Pose compose(const Pose &parent, const Transform &t) {
  Pose p;
  const bool unitScale = isUnitScale(parent.scale);
  const glm::vec3 local =
      unitScale ? t.localPosition : parent.scale * t.localPosition;
  if (isIdentity(parent.rotation)) {
    p.position = parent.position + local;
    p.rotation = t.localRotation;
  } else {
    if (unitScale && atOrigin(local) && isFinite(parent.rotation))
      p.position = parent.position + glm::vec3(0.0f);
    else
      p.position = parent.position + parent.rotation * local;
    p.rotation = parent.rotation * t.localRotation;
  }
  p.scale = unitScale ? t.localScale : parent.scale * t.localScale;
  return p;
}

enum class TriggerKind : uint8_t { Enter, Stay, Exit };
enum class ContactKind : uint8_t { Enter, Stay, Exit };

// Calls fn on every enabled component of obj. Indexes, not iterators: a
// callback may add components to the object it is called on.
template <typename Fn> void forEachEnabled(GameObject &obj, Fn &&fn) {
  const auto &comps = obj.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component *c = comps[i].get();
    // The state is read just before each call, so a component that an earlier callback disabled or
    // destroyed is passed over.
    if (!c->isDestroyed() && c->enabled())
      fn(*c);
  }
}

void callTrigger(GameObject &obj, TriggerKind kind, Collider &other) {
  forEachEnabled(obj, [&](Component &c) {
    if (kind == TriggerKind::Enter)
      c.onTriggerEnter(other);
    else if (kind == TriggerKind::Stay)
      c.onTriggerStay(other);
    else
      c.onTriggerExit(other);
  });
}

void callCollision(GameObject &obj, ContactKind kind, const Collision &col) {
  forEachEnabled(obj, [&](Component &c) {
    if (kind == ContactKind::Enter)
      c.onCollisionEnter(col);
    else if (kind == ContactKind::Stay)
      c.onCollisionStay(col);
    else
      c.onCollisionExit(col);
  });
}

} // namespace

// ---- pose cache
// ------------------------------------------------------------------------

const PoseCache::Entry &PoseCache::lookUp(const Transform &t) {
  const size_t slot = static_cast<size_t>(
      (reinterpret_cast<uintptr_t>(&t) >> 4) * 0x9E3779B97F4A7C15ull >> 55);
  {
    const Entry &e = entries_[slot];
    if (e.t == &t && e.stamp == stamp_)
      return *(last_ = &e);
  }
  Entry fresh;
  fresh.t = &t;
  fresh.stamp = stamp_;
  if (const Transform *parent = t.parent()) {
    const Entry &pe = world(*parent);
    shared_ = &pe;
    fresh.pose = compose(pe.pose, t);
    fresh.chain = mixChain(pe.chain, &t);
  } else {
    fresh.pose = {t.localPosition, t.localRotation, t.localScale};
    fresh.chain = mixChain(0, &t);
  }
  fresh.plain =
      isIdentity(fresh.pose.rotation) && isUnitScale(fresh.pose.scale);
  entries_[slot] = fresh;
  return *(last_ = &entries_[slot]);
}

// Inline: the physics step calls it for every collider, and a returned pose
// would go through memory.
[[gnu::always_inline]] inline Pose
PoseCache::objectPose(const Transform &t, uint64_t &chain, bool &plain) {
  plain = false;
  if (const Transform *parent = t.parent()) {
    if (parent->childCount() == 1 && parent->parent()) {
      // A parent with this one child (a crowd member holding its collider
      // object) would only fill the cache; its own parent is the shared one.
      const Entry &grand = world(*parent->parent());
      chain = mixChain(mixChain(grand.chain, parent), &t);
      if (grand.plain && plainLocal(*parent) && plainLocal(t)) {
        Pose p;
        p.position =
            grand.pose.position + parent->localPosition + t.localPosition;
        plain = true;
        return p;
      }
      const Pose pp = compose(grand.pose, *parent);
      return compose(pp, t);
    }
    const Entry *known = recent(*parent);
    const Transform *grandT = parent->parent();
    const Entry *grand = known || !grandT ? nullptr : recent(*grandT);
    if (grand) {
      // A parent with several children under a shared one (a crowd member
      // holding its collider object, its model and effects): composed here
      // as its table entry would be, without hashing it into the table.
      const Pose pp = compose(grand->pose, *parent);
      chain = mixChain(mixChain(grand->chain, parent), &t);
      if (isIdentity(pp.rotation) && isUnitScale(pp.scale) && plainLocal(t)) {
        Pose p;
        p.position = pp.position + t.localPosition;
        plain = true;
        return p;
      }
      return compose(pp, t);
    }
    const Entry &pe = known ? *known : lookUp(*parent);
    chain = mixChain(pe.chain, &t);
    if (pe.plain && plainLocal(t)) {
      // compose() with an unrotated, unscaled parent, without its tests.
      Pose p;
      p.position = pe.pose.position + t.localPosition;
      plain = true;
      return p;
    }
    return compose(pe.pose, t);
  }
  chain = mixChain(0, &t);
  plain = plainLocal(t);
  return {t.localPosition, t.localRotation, t.localScale};
}

Pose PoseCache::objectPose(const Transform &t, uint64_t &chain) {
  bool plain;
  return objectPose(t, chain, plain);
}

// ---- construction and registration
// -----------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld &owner, const PhysicsWorldDef &def)
    : self(owner), layers(def.layers), gravity(def.gravity) {
  setUpBullet();
}

PhysicsWorld::Impl::~Impl() { tearDownBullet(); }

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef &def)
    : impl_(std::make_unique<Impl>(*this, def)) {}

// Colliders and bodies can register without an attached scene, and detach returns at once in that
// case. The loops clear the back pointers of whatever is still registered, because the components
// may outlive the world.
PhysicsWorld::~PhysicsWorld() {
  detach();
  for (auto &p : impl_->proxies)
    if (p.alive && p.collider) {
      p.collider->world_ = nullptr;
      p.collider->proxy_ = kNone;
    }
  for (auto &b : impl_->bodies)
    if (b.alive && b.rb) {
      b.rb->world_ = nullptr;
      b.rb->slot_ = kNone;
    }
}

PhysicsWorld *PhysicsWorld::find(const Scene &scene) {
  for (auto &[s, w] : sceneWorlds())
    if (s == &scene)
      return w;
  return nullptr;
}

void PhysicsWorld::attach(Scene &scene) {
  if (impl_->scene == &scene)
    return;
  // Checked before detach, so a refused attach leaves this world on the scene it already had.
  if (PhysicsWorld *other = find(scene)) {
    log::error("physics: scene already has a physics world; attach ignored");
    (void)other;
    return;
  }
  detach();
  impl_->scene = &scene;
  sceneWorlds().push_back({&scene, this});
  scene.addSystem(this);
  // Take in what is already active: bodies first so colliders find them.
  for (GameObject *root : scene.roots()) {
    for (Rigidbody *rb : root->getComponentsInChildren<Rigidbody>())
      if (rb->isActiveAndEnabled())
        addBody(*rb);
  }
  for (GameObject *root : scene.roots()) {
    for (Collider *c : root->getComponentsInChildren<Collider>())
      if (c->isActiveAndEnabled())
        addCollider(*c);
  }
}

// Empties the world and returns every slot without sending Exit events, because the pair lists are
// cleared rather than compared.
void PhysicsWorld::detach() {
  Impl &w = *impl_;
  if (!w.scene)
    return;
  w.scene->removeSystem(this);
  std::erase_if(sceneWorlds(), [this](auto &e) { return e.second == this; });
  // Colliders go first: removeBody queues a relink for every live collider of the body, and by
  // then none is left.
  for (uint32_t i = 0; i < w.proxies.size(); ++i)
    if (w.proxies[i].alive)
      removeCollider(*w.proxies[i].collider);
  for (uint32_t i = 0; i < w.bodies.size(); ++i)
    if (w.bodies[i].alive)
      removeBody(*w.bodies[i].rb);
  // Runs after all removals so that the dead slots reach the free lists at once and the tables can
  // be filled again by a later attach.
  w.purge();
  w.pairs.clear();
  w.prevPairs.clear();
  w.contacts.clear();
  w.prevContacts.clear();
  w.scene = nullptr;
}

PhysicsLayers &PhysicsWorld::layers() { return impl_->layers; }
const PhysicsLayers &PhysicsWorld::layers() const { return impl_->layers; }
glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(glm::vec3 g) { impl_->gravity = g; }

// Collider and pair counts are worked out on request. The previous-pair lists are read because
// step swaps the latest results into them once events are delivered.
const PhysicsStats &PhysicsWorld::stats() const {
  Impl &w = *impl_;
  w.stats.colliders = 0;
  for (auto &p : w.proxies)
    w.stats.colliders += p.alive ? 1 : 0;
  w.stats.triggerPairs = w.prevPairs.size();
  w.stats.contactPairs = w.prevContacts.size();
  w.stats.bulletObjects =
      static_cast<size_t>(w.dynamics->getNumCollisionObjects());
  return w.stats;
}

namespace {
// A fresh (default) entry of a slot table: a freed slot when there is one, else
// a new one.
template <typename T>
uint32_t takeSlot(std::vector<T> &slots, std::vector<uint32_t> &freeSlots) {
  uint32_t id;
  if (!freeSlots.empty()) {
    id = freeSlots.back();
    freeSlots.pop_back();
    slots[id] = T{};
  } else {
    id = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  return id;
}
} // namespace

// Registers a collider and leaves it ready for queries straight away: pose, shape and bounds are
// computed here rather than at the next step. One still registered with another world is removed
// there first, as it has room for a single world and slot.
void PhysicsWorld::addCollider(Collider &c) {
  Impl &w = *impl_;
  if (c.world_ == this)
    return;
  if (c.world_)
    c.world_->removeCollider(c);
  const uint32_t id = takeSlot(w.proxies, w.freeProxies);
  ColliderProxy &p = w.proxies[id];
  p.collider = &c;
  p.object = &c.gameObject();
  p.alive = true;
  p.layer = p.object->layer & 31;
  c.world_ = this;
  c.proxy_ = id;
  w.poses.invalidate(); // the hierarchy may have changed since the last step
  const Pose pose = w.poses.objectPose(p.object->transform(), p.chainKey);
  // The bounds must exist before relink, which may insert a tree leaf made from them.
  c.shapeInto(pose, p.shape, p.aabb);
  p.lastMin = p.aabb.min;
  p.lastPose = pose;
  p.lastDims = dimsOf(c);
  p.lastCenter = c.center;
  p.role = c.isTrigger ? ColliderRole::Trigger : ColliderRole::Static;
  // Finds the owning body, corrects the provisional role set above and picks the tree.
  w.relink(id);
  w.listsDirty = true;
}

// Cuts every link to the collider now but keeps the slot reserved until purge. Pairs and contact
// records still name it by index, and a new collider placed there too early would receive their
// events.
void PhysicsWorld::removeCollider(Collider &c) {
  Impl &w = *impl_;
  if (c.world_ != this || c.proxy_ == kNone)
    return;
  const uint32_t id = c.proxy_;
  ColliderProxy &p = w.proxies[id];
  w.removeLeaf(p);
  p.tree = nullptr;
  w.setMoving(p, id, false);
  w.destroyStaticBullet(p);
  // The body's compound shape still includes this collider and has to be rebuilt.
  if (p.body != kNone)
    w.bodies[p.body].shapeDirty = true;
  p.alive = false;
  p.collider = nullptr;
  w.deadProxies.push_back(id);
  w.listsDirty = true;
  c.world_ = nullptr;
  c.proxy_ = kNone;
}

void PhysicsWorld::addBody(Rigidbody &rb) {
  Impl &w = *impl_;
  if (rb.world_ == this)
    return;
  if (rb.world_)
    rb.world_->removeBody(rb);
  const uint32_t id = takeSlot(w.bodies, w.freeBodies);
  BodyProxy &b = w.bodies[id];
  b.rb = &rb;
  b.object = &rb.gameObject();
  b.alive = true;
  // Colliders below this object may have registered earlier, as static or under a body further up.
  // Purge relinks them once, after all additions, instead of on every call.
  b.relinkChildren = true;
  rb.world_ = this;
  rb.slot_ = id;
  w.bodiesAdded = true;
  w.listsDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody &rb) {
  Impl &w = *impl_;
  if (rb.world_ != this || rb.slot_ == kNone)
    return;
  const uint32_t id = rb.slot_;
  BodyProxy &b = w.bodies[id];
  w.destroyBodyBullet(b);
  b.alive = false;
  b.rb = nullptr;
  // Its colliders look for a body again, in collider order as a walk over all
  // of them would find them.
  std::vector<uint32_t> &linked = b.linked;
  std::sort(linked.begin(), linked.end());
  linked.erase(std::unique(linked.begin(), linked.end()), linked.end());
  for (uint32_t i : linked)
    if (w.proxies[i].alive && w.proxies[i].body == id)
      w.relinkQueue.push_back(i);
  linked.clear();
  w.deadBodies.push_back(id);
  w.listsDirty = true;
  rb.world_ = nullptr;
  rb.slot_ = kNone;
}

void PhysicsWorld::bodyModeChanged(Rigidbody &rb) {
  if (rb.world_ != this || rb.slot_ == kNone)
    return;
  // The mode decides whether rebuildLists files the body as kinematic or dynamic, hence the lists
  // are marked stale as well.
  impl_->bodies[rb.slot_].modeDirty = true;
  impl_->listsDirty = true;
}

void PhysicsWorld::onObjectDestroyed(GameObject &) {
  // Nothing to do: the object's colliders and bodies left through onDisable
  // before this.
}

// ---- registry upkeep
// -------------------------------------------------------------------

uint32_t PhysicsWorld::Impl::findBody(const GameObject &obj) const {
  for (const Transform *t = &obj.transform(); t; t = t->parent()) {
    for (auto &c : t->gameObject().components()) {
      if (c->isDestroyed())
        continue;
      // Asked for every collider a track lays: the remembered per-type answer
      // instead of a dynamic_cast that walks the class tree on each miss.
      if (auto *rb = componentCast<Rigidbody>(c.get());
          rb && rb->world_ == &self)
        return rb->slot_;
    }
  }
  return kNone;
}

ColliderRole PhysicsWorld::Impl::roleOf(const ColliderProxy &p) const {
  const bool body = p.body != kNone;
  if (p.collider->isTrigger)
    return body ? ColliderRole::BodyTrigger : ColliderRole::Trigger;
  return body ? ColliderRole::BodySolid : ColliderRole::Static;
}

namespace {
int treeIndex(const PhysicsWorld::Impl &w, const btDbvt *tree) {
  return tree == &w.triggerTree ? 0 : 1;
}
} // namespace

// Records where a tree gained or moved a leaf, so that a querier can tell from the boxes logged
// since its last query whether its cached candidates still hold.
void PhysicsWorld::Impl::noteTreeChange(const btDbvtVolume &v) {
  ++treeEpoch;
  const btVector3 mn = v.Mins(), mx = v.Maxs();
  treeLog.push_back(
      {treeEpoch, {{mn.x(), mn.y(), mn.z()}, {mx.x(), mx.y(), mx.z()}}});
  // Trimming waits until the log is twice the kept size, so the erase is rare. At 513 entries the
  // oldest 257 go, 256 stay, and the floor becomes the epoch of the last one dropped; a querier
  // older than that cannot rely on the log.
  if (treeLog.size() > 2 * kTreeLogKeep) {
    const size_t drop = treeLog.size() - kTreeLogKeep;
    treeLogFloor = treeLog[drop - 1].epoch;
    treeLog.erase(treeLog.begin(), treeLog.begin() + static_cast<long>(drop));
  }
}

// The leaf stores the slot index in its data pointer and bounds wider than the shape: a box from 0
// to 1 gets a leaf from -0.1 to 1.1. The per-layer count and mask must match the leaves present,
// so every insertion is paired with the decrement in removeLeaf.
void PhysicsWorld::Impl::insertLeaf(ColliderProxy &p, uint32_t id,
                                    btDbvt &tree) {
  btDbvtVolume v = toVolume(p.aabb);
  v.Expand(btVector3(kTreeMargin, kTreeMargin, kTreeMargin));
  p.leaf = tree.insert(v, reinterpret_cast<void *>(static_cast<uintptr_t>(id)));
  p.tree = &tree;
  treesGrew = true;
  const int t = treeIndex(*this, &tree);
  ++treeLayerCount[t][p.layer];
  treeLayerMask[t] |= 1u << p.layer;
  noteTreeChange(v);
}

// Removal needs no cache upkeep: a stale candidate is checked like any other
// and simply fails.
void PhysicsWorld::Impl::removeLeaf(ColliderProxy &p) {
  if (!p.leaf)
    return;
  const int t = treeIndex(*this, p.tree);
  if (--treeLayerCount[t][p.layer] == 0)
    treeLayerMask[t] &= ~(1u << p.layer);
  p.tree->remove(p.leaf);
  p.leaf = nullptr;
}

// Keeps the flag and the id list in agreement and restarts the stillness count even when the flag
// does not change. A real change raises moverEpoch, which marks anything built from the old list
// as outdated.
void PhysicsWorld::Impl::setMoving(ColliderProxy &p, uint32_t id, bool moving) {
  p.stillSteps = 0;
  if (p.moving == moving)
    return;
  p.moving = moving;
  if (moving)
    movingTriggerIds.push_back(id);
  else
    std::erase(movingTriggerIds, id);
  ++moverEpoch;
}

// Puts a collider where its role says: resting triggers in the trigger tree, static solids in the
// static tree, the rest in none. It can be called repeatedly, since a leaf already in the right
// tree is kept.
void PhysicsWorld::Impl::placeInTree(ColliderProxy &p, uint32_t id) {
  if (p.role != ColliderRole::Trigger)
    setMoving(p, id, false);
  btDbvt *want = nullptr;
  if (p.role == ColliderRole::Trigger && !p.moving)
    want = &triggerTree;
  if (p.role == ColliderRole::Static)
    want = &staticTree;
  // Only static solids own a separate Bullet object; one that gained a body or became a trigger
  // must give it up.
  if (p.role != ColliderRole::Static)
    destroyStaticBullet(p);
  if (p.tree != want)
    removeLeaf(p);
  p.tree = want;
  if (want && !p.leaf)
    insertLeaf(p, id, *want);
}

void PhysicsWorld::Impl::relink(uint32_t id) {
  ColliderProxy &p = proxies[id];
  if (!p.alive)
    return;
  const uint32_t body = findBody(*p.object);
  if (body != p.body) {
    if (p.body != kNone && p.body < bodies.size())
      bodies[p.body].shapeDirty = true;
    p.body = body;
    if (body != kNone) {
      bodies[body].shapeDirty = true;
      std::vector<uint32_t> &linked = bodies[body].linked;
      linked.push_back(id);
      // Stale entries (colliders gone or moved to another body) are dropped now
      // and then, so a long-lived body's list stays about its size.
      if (linked.size() >= 64 && (linked.size() & (linked.size() - 1)) == 0)
        std::erase_if(linked, [&](uint32_t i) {
          return !proxies[i].alive || proxies[i].body != body;
        });
    }
    listsDirty = true;
  }
  const ColliderRole role = roleOf(p);
  if (role != p.role)
    listsDirty = true;
  p.role = role;
  p.queryEpoch = 0; // its body or kind may differ: query afresh
  placeInTree(p, id);
}

// Settles everything that registration and removal put off, and must run before slots are handed
// out again. The order matters: relinks still read old body indexes, and stale pairs are found by
// their dead slots, so both come before the slots are freed.
void PhysicsWorld::Impl::purge() {
  if (!relinkQueue.empty()) {
    // Swapped into a local so that an entry added while relinking would wait in the fresh queue
    // instead of disturbing this loop.
    std::vector<uint32_t> queue;
    queue.swap(relinkQueue);
    for (uint32_t id : queue)
      relink(id);
  }
  if (bodiesAdded) {
    bodiesAdded = false;
    for (auto &b : bodies) {
      if (!b.alive || !b.relinkChildren)
        continue;
      b.relinkChildren = false;
      for (Collider *c : b.object->getComponentsInChildren<Collider>(true))
        if (c->world_ == &self)
          relink(c->proxy_);
    }
  }
  if (!deadProxies.empty()) {
    auto dead = [this](uint64_t k) {
      return !proxies[pairFirst(k)].alive || !proxies[pairSecond(k)].alive;
    };
    // A pair with a dead side is forgotten here, so it cannot be matched against a new collider
    // that takes over the slot.
    std::erase_if(prevPairs, dead);
    std::erase_if(prevContacts,
                  [&](const ContactRecord &r) { return dead(r.key); });
    freeProxies.insert(freeProxies.end(), deadProxies.begin(),
                       deadProxies.end());
    deadProxies.clear();
  }
  if (!deadBodies.empty()) {
    freeBodies.insert(freeBodies.end(), deadBodies.begin(), deadBodies.end());
    deadBodies.clear();
  }
}

// Regroups live colliders by role and live bodies by mode from scratch. Resting triggers appear in
// no list, as the trigger tree already finds them.
void PhysicsWorld::Impl::rebuildLists() {
  listsDirty = false;
  bodySolidIds.clear();
  bodyTriggerIds.clear();
  staticSolidIds.clear();
  dynamicBodyIds.clear();
  kinematicBodyIds.clear();
  movingTriggerIds.clear();
  ++moverEpoch;
  // The old solid lists are kept for comparison, so a body's compound shape is rebuilt only when
  // its set of solids really differs.
  std::vector<std::vector<uint32_t>> oldSolids(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    oldSolids[i].swap(bodies[i].solids);
    bodies[i].triggers.clear();
  }
  for (uint32_t id = 0; id < proxies.size(); ++id) {
    const ColliderProxy &p = proxies[id];
    if (!p.alive)
      continue;
    if (p.role == ColliderRole::BodySolid) {
      bodySolidIds.push_back(id);
      bodies[p.body].solids.push_back(id);
    } else if (p.role == ColliderRole::BodyTrigger) {
      bodyTriggerIds.push_back(id);
      bodies[p.body].triggers.push_back(id);
    } else if (p.role == ColliderRole::Static) {
      staticSolidIds.push_back(id);
    } else if (p.moving) {
      movingTriggerIds.push_back(id);
    }
  }
  for (uint32_t i = 0; i < bodies.size(); ++i) {
    BodyProxy &b = bodies[i];
    if (!b.alive)
      continue;
    if (b.solids != oldSolids[i])
      b.shapeDirty = true;
    if (b.rb->isKinematic())
      kinematicBodyIds.push_back(i);
    else
      dynamicBodyIds.push_back(i);
    // Counts all ancestors, not just bodies: a bone three transforms below the root has depth 3
    // and is handled after one at depth 2.
    int depth = 0;
    for (const Transform *t = b.object->transform().parent(); t;
         t = t->parent())
      ++depth;
    b.depth = depth;
  }
  // Parents write their pose back before their children (ragdoll bones are
  // nested).
  std::stable_sort(dynamicBodyIds.begin(), dynamicBodyIds.end(),
                   [this](uint32_t a, uint32_t b) {
                     return bodies[a].depth < bodies[b].depth;
                   });
}

// ---- the step
// --------------------------------------------------------------------------

void PhysicsWorld::Impl::syncProxy(uint32_t id) {
  ColliderProxy &p = proxies[id];
  const Transform &tr = p.object->transform();
  uint64_t chain;
  bool plain;
  const Pose pose = poses.objectPose(tr, chain, plain);
  // A collider that kept still is only read, not written: its record's lines
  // stay clean and need no write-back (most of a fighting crowd's).
  if (p.parentHint != tr.parent())
    p.parentHint = tr.parent();
  const int layer = p.object->layer & 31;
  if (layer != p.layer) {
    if (p.leaf) {
      // Queriers filtered it out by its old layer: it is new to them.
      const int t = treeIndex(*this, p.tree);
      if (--treeLayerCount[t][p.layer] == 0)
        treeLayerMask[t] &= ~(1u << p.layer);
      ++treeLayerCount[t][layer];
      treeLayerMask[t] |= 1u << layer;
      noteTreeChange(p.leaf->volume);
    }
    ++moverEpoch; // the sweep lists are per layer
    p.layer = layer;
  }
  const Collider &c = *p.collider;
  bool moved = false;
  if (!sameBits(p.lastMin, p.aabb.min))
    p.lastMin = p.aabb.min;
  if (plain && p.lastPlain && c.shapeKind() == ShapeKind::Capsule) {
    // Both poses unrotated and unscaled (a crowd member running straight):
    // only the position and the designer values can differ. Float by float,
    // the same operations as shapeInto()'s straight capsule.
    const auto &cap = static_cast<const CapsuleCollider &>(c);
    const glm::vec3 &at = pose.position, &was = p.lastPose.position;
    const glm::vec3 &centre = c.center, &wasCentre = p.lastCenter;
    const glm::vec4 &dims = p.lastDims;
    const float direction = static_cast<float>(cap.direction);
    if (at.x != was.x || at.y != was.y || at.z != was.z ||
        cap.radius != dims.x || cap.height != dims.y || direction != dims.z ||
        dims.w != 2.0f || centre.x != wasCentre.x || centre.y != wasCentre.y ||
        centre.z != wasCentre.z) {
      p.lastPose.position = at;
      p.lastDims = glm::vec4(cap.radius, cap.height, direction, 2.0f);
      p.lastCenter = centre;
      const float r = std::abs(cap.radius);
      const float h = 0.5f * std::abs(cap.height) - r;
      const float half = 0.0f < h ? h : 0.0f;
      const int d = std::clamp(cap.direction, 0, 2);
      const float ax = d == 0 ? half : 0.0f, ay = d == 1 ? half : 0.0f,
                  az = d == 2 ? half : 0.0f;
      const float cx = at.x + centre.x, cy = at.y + centre.y,
                  cz = at.z + centre.z;
      const float x0 = cx - ax, y0 = cy - ay, z0 = cz - az;
      const float x1 = cx + ax, y1 = cy + ay, z1 = cz + az;
      WorldShape &w = p.shape;
      w.kind = ShapeKind::Capsule;
      w.radius = r;
      w.p0 = {x0, y0, z0};
      w.p1 = {x1, y1, z1};
      // glm::min and glm::max: (y < x) ? y : x and (x < y) ? y : x.
      p.aabb.min = {(x1 < x0 ? x1 : x0) - r, (y1 < y0 ? y1 : y0) - r,
                    (z1 < z0 ? z1 : z0) - r};
      p.aabb.max = {(x0 < x1 ? x1 : x0) + r, (y0 < y1 ? y1 : y0) + r,
                    (z0 < z1 ? z1 : z0) + r};
      p.frameValid = false;
      moved = true;
    }
  } else if (plain && p.lastPlain) {
    const glm::vec4 dims = dimsOf(c);
    if (dims != p.lastDims || c.center != p.lastCenter ||
        pose.position != p.lastPose.position) {
      p.lastPose.position = pose.position;
      p.lastDims = dims;
      p.lastCenter = c.center;
      c.plainShapeInto(pose.position, p.shape, p.aabb);
      p.frameValid = false;
      moved = true;
    }
  } else {
    const glm::vec4 dims = dimsOf(c);
    if (dims != p.lastDims || c.center != p.lastCenter ||
        !samePose(pose, p.lastPose)) {
      // Turned and scaled as last step, the same size: only moved (a member
      // running at an angle), so the kept frame is placed anew.
      const bool onlyMoved =
          p.frameValid && sameBits(pose.rotation, p.lastPose.rotation) &&
          sameBits(pose.scale, p.lastPose.scale) &&
          sameBits(dims, p.lastDims) && sameBits(c.center, p.lastCenter);
      p.lastPose = pose;
      p.lastDims = dims;
      p.lastCenter = c.center;
      if (onlyMoved) {
        Collider::placeShape(pose.position, p.frame, p.shape, p.aabb);
      } else if (plain) {
        c.plainShapeInto(pose.position, p.shape, p.aabb);
        p.frameValid = false;
      } else {
        c.shapeInto(pose, p.shape, p.aabb, p.frame);
        p.frameValid = true;
      }
      moved = true;
    }
  }
  if (p.lastPlain != plain)
    p.lastPlain = plain;
  const bool triggerRole =
      p.role == ColliderRole::Trigger || p.role == ColliderRole::BodyTrigger;
  if (chain != p.chainKey || p.collider->isTrigger != triggerRole) {
    // Moved in the hierarchy or switched kind: its body and tree may differ
    // now.
    p.chainKey = chain;
    relink(id);
  }
  if (p.role == ColliderRole::Trigger) {
    if (p.moving) {
      // Back into the tree once it has kept still a while.
      if (moved)
        p.stillSteps = 0;
      else if (++p.stillSteps >= kSettleSteps) {
        setMoving(p, id, false);
        placeInTree(p, id);
      }
    } else if (moved && p.leaf && !p.leaf->volume.Contain(toVolume(p.aabb))) {
      // (An unmoved one still fits: leaf volumes change only here.)
      // Moving triggers sweep with the bodies rather than churn the tree.
      removeLeaf(p);
      p.tree = nullptr;
      setMoving(p, id, true);
    }
  } else if (moved && p.leaf) {
    btDbvtVolume v = toVolume(p.aabb);
    if (!p.leaf->volume.Contain(v)) {
      p.tree->update(p.leaf, v, kTreeMargin);
      noteTreeChange(p.leaf->volume);
    }
  }
}

void PhysicsWorld::Impl::syncAll() {
  poses.invalidate();
  bool matrixChanged = false;
  for (int l = 0; l < PhysicsLayers::kCount; ++l)
    if (seenMatrix[size_t(l)] != layers.collisionMask(l)) {
      seenMatrix[size_t(l)] = layers.collisionMask(l);
      matrixChanged = true;
    }
  if (matrixChanged) {
    // Every cache was filtered by the old matrix.
    treeLog.clear();
    treeLogFloor = ++treeEpoch;
  }
  // Colliders and transforms are scattered over the heap, and a crowd's are
  // cold by the time physics runs: fetch them a few colliders ahead, the
  // parent transform from where it was last step (a stale address only wastes
  // the fetch).
  const uint32_t n = static_cast<uint32_t>(proxies.size());
  constexpr uint32_t kAhead = 8;
  auto fetch2 = [](const void *addr) {
    __builtin_prefetch(addr);
    __builtin_prefetch(static_cast<const char *>(addr) + 64);
  };
  for (uint32_t id = 0; id < n; ++id) {
    if (id + kAhead < n && proxies[id + kAhead].alive) {
      const ColliderProxy &f = proxies[id + kAhead];
      fetch2(f.collider);
      fetch2(&f.object->transform());
      __builtin_prefetch(&f.object->layer);
      if (f.parentHint)
        fetch2(f.parentHint);
    }
    if (proxies[id].alive)
      syncProxy(id);
  }
  if (listsDirty)
    rebuildLists();
  // Incremental insertion of a track laid out in z order builds a chain, and
  // every query would walk it. A top-down rebuild after new leaves (a track
  // module, a wave of pickups) keeps the trees balanced; moved leaves are
  // touched up a little every step. Bullet's default finishes groups of up to
  // 128 leaves bottom-up, which is cubic in the group; small groups build a
  // tree as good for these boxes in a fraction of the time.
  if (treesGrew) {
    treesGrew = false;
    constexpr int kBottomUpBelow = 8;
    triggerTree.optimizeTopDown(kBottomUpBelow);
    staticTree.optimizeTopDown(kBottomUpBelow);
  } else {
    triggerTree.optimizeIncremental(1);
  }
}

// Sends the step's trigger events: exits first, then enters, then stays. Each pair is reported to
// both sides, and on each side to the collider's own object and then to its body's object when
// that is a different one.
void PhysicsWorld::Impl::deliverTriggers() {
  // Values are copied out before each call: a callback may register colliders
  // and grow the proxy table, or disable a collider (its remaining events of
  // this step are then skipped).
  auto send = [this](TriggerKind kind, uint32_t x, uint32_t y) {
    // An earlier callback in this pass may have removed either collider, so the slots are checked
    // again for every event.
    if (!proxies[x].alive || !proxies[y].alive)
      return;
    GameObject *obj = proxies[x].object;
    GameObject *bodyObj =
        proxies[x].body != kNone ? bodies[proxies[x].body].object : nullptr;
    Collider *other = proxies[y].collider;
    callTrigger(*obj, kind, *other);
    if (bodyObj && bodyObj != obj && proxies[x].alive && proxies[y].alive)
      callTrigger(*bodyObj, kind, *other);
  };
  auto emit = [&](TriggerKind kind, uint64_t key) {
    send(kind, pairFirst(key), pairSecond(key));
    send(kind, pairSecond(key), pairFirst(key));
  };
  for (uint64_t k : exits)
    emit(TriggerKind::Exit, k);
  for (uint64_t k : enters)
    emit(TriggerKind::Enter, k);
  for (uint64_t k : pairs)
    emit(TriggerKind::Stay, k);
  stats.exits += exits.size();
  stats.enters += enters.size();
  stats.stays += pairs.size();
}

// Compares this step's contacts with the last step's by walking both lists together, which
// requires both to be sorted by key. Previous keys 3 and 7 against current keys 3 and 9 give Stay
// for 3, Exit for 7 and Enter for 9.
void PhysicsWorld::Impl::deliverContacts() {
  if (contacts.empty() && prevContacts.empty())
    return;
  std::vector<ContactRecord> current;
  current.swap(contacts);
  auto send = [this](ContactKind kind, const ContactRecord &r, bool sideA) {
    const uint32_t self = sideA ? r.a : r.b, other = sideA ? r.b : r.a;
    if (!proxies[self].alive || !proxies[other].alive)
      return;
    Collision col;
    col.other = proxies[other].collider;
    col.otherObject = proxies[other].object;
    // Velocity of the other side as seen from the receiver. With A at rest and B moving at (0, 0,
    // -5), A is told (0, 0, -5) and B (0, 0, 5).
    col.relativeVelocity =
        sideA ? r.velocityB - r.velocityA : r.velocityA - r.velocityB;
    // An Exit carries no contact points, since the record is from the last step in which the two
    // touched. For side B the normals are flipped, so each receiver sees them relative to itself.
    if (kind != ContactKind::Exit) {
      col.contacts = r.points;
      if (!sideA)
        for (auto &c : col.contacts)
          c.normal = -c.normal;
    }
    GameObject *obj = proxies[self].object;
    GameObject *bodyObj = proxies[self].body != kNone
                              ? bodies[proxies[self].body].object
                              : nullptr;
    callCollision(*obj, kind, col);
    if (bodyObj && bodyObj != obj && proxies[self].alive)
      callCollision(*bodyObj, kind, col);
  };
  size_t i = 0, j = 0;
  std::vector<ContactRecord> exited;
  while (i < current.size() || j < prevContacts.size()) {
    if (j == prevContacts.size() ||
        (i < current.size() && current[i].key < prevContacts[j].key)) {
      send(ContactKind::Enter, current[i], true);
      send(ContactKind::Enter, current[i], false);
      ++i;
    } else if (i == current.size() || prevContacts[j].key < current[i].key) {
      send(ContactKind::Exit, prevContacts[j], true);
      send(ContactKind::Exit, prevContacts[j], false);
      ++j;
    } else {
      send(ContactKind::Stay, current[i], true);
      send(ContactKind::Stay, current[i], false);
      ++i;
      ++j;
    }
  }
  prevContacts.swap(current);
  contacts.swap(current); // keep the old vector's capacity for the next step
  contacts.clear();
}

// Callbacks come last, when shapes, pairs and contacts are complete, so game code cannot change
// the data while it is being gathered.
void PhysicsWorld::step(Scene &, float dt, float) {
  Impl &w = *impl_;
  w.purge();
  w.syncAll();
  w.stepDynamics(dt);
  w.syncDynamicColliders();
  w.triggerPass();
  w.collectContacts();
  w.deliverTriggers();
  // Swapped after delivery, which still reads pairs; the next step then has these as its previous
  // pairs. Contacts are swapped inside deliverContacts.
  w.prevPairs.swap(w.pairs);
  w.deliverContacts();
}

// Lets queries see transforms moved since the last step, without simulating or sending events.
// Until this or a step runs, queries answer from the shapes stored earlier.
void PhysicsWorld::syncTransforms() {
  impl_->purge();
  impl_->syncAll();
}

// ---- queries
// ---------------------------------------------------------------------------

std::vector<Collider *> PhysicsWorld::overlapSphere(glm::vec3 center,
                                                    float radius,
                                                    uint32_t layerMask,
                                                    bool hitTriggers) const {
  const Impl &w = *impl_;
  WorldShape probe;
  probe.kind = ShapeKind::Sphere;
  probe.p0 = probe.p1 = center;
  probe.radius = std::max(0.0f, radius);
  const Aabb box = boundsOf(probe);
  std::vector<Collider *> out;
  auto test = [&](uint32_t id) {
    const ColliderProxy &p = w.proxies[id];
    if (!p.alive || !((layerMask >> p.layer) & 1u))
      return;
    // Needed even when the trigger tree is skipped, because the scan below also reaches body
    // triggers and moving ones.
    if (!hitTriggers && p.collider->isTrigger)
      return;
    if (p.aabb.overlaps(box) && overlaps(p.shape, probe))
      out.push_back(p.collider);
  };
  if (hitTriggers)
    forEachLeaf(w.triggerTree, box, test);
  forEachLeaf(w.staticTree, box, test);
  // The moving set sits in no tree; queries are rare.
  for (uint32_t id = 0; id < w.proxies.size(); ++id)
    if (w.proxies[id].alive && !w.proxies[id].tree)
      test(id);
  return out;
}

// Finds the nearest hit along a direction of any length other than zero: (0, 0, 2) with a maximum
// of 10 covers 10 units, not 20. On a miss the distance in hit may have been overwritten, so hit
// should be read only when the result is true.
bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction,
                           float maxDistance, RaycastHit &hit,
                           uint32_t layerMask, bool hitTriggers) const {
  const Impl &w = *impl_;
  const float len = glm::length(direction);
  // Written as a negated comparison so that a NaN distance is refused too.
  if (len <= 0.0f || !(maxDistance > 0.0f))
    return false;
  const glm::vec3 dir = direction / len;
  const float reach = std::min(maxDistance, 1e6f);
  const glm::vec3 end = origin + dir * reach;
  // Bounds of the whole segment, used to pick candidate leaves; the exact test against each shape
  // follows.
  const Aabb box{glm::min(origin, end), glm::max(origin, end)};
  bool found = false;
  hit.distance = reach;
  auto test = [&](uint32_t id) {
    const ColliderProxy &p = w.proxies[id];
    if (!p.alive || !((layerMask >> p.layer) & 1u))
      return;
    if (!hitTriggers && p.collider->isTrigger)
      return;
    float d;
    glm::vec3 n;
    // The best distance so far is the limit for the next shape, so the search shortens with every
    // hit. The first hit may lie exactly at the limit, while later ones must be strictly nearer,
    // so a tie keeps the earlier collider.
    if (raycastShape(p.shape, origin, dir, hit.distance, d, n) &&
        (!found || d < hit.distance)) {
      found = true;
      hit.collider = p.collider;
      hit.distance = d;
      hit.normal = n;
      hit.point = origin + dir * d;
    }
  };
  if (hitTriggers)
    forEachLeaf(w.triggerTree, box, test);
  forEachLeaf(w.staticTree, box, test);
  for (uint32_t id = 0; id < w.proxies.size(); ++id)
    if (w.proxies[id].alive && !w.proxies[id].tree)
      test(id);
  return found;
}

} // namespace pf
