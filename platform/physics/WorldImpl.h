#pragma once
// Internals of PhysicsWorld shared by its source files: the registry, trees
// and event delivery (PhysicsWorld.cpp), the trigger pass (TriggerPass.cpp)
// and the Bullet seam for bodies and solid contacts (Dynamics.cpp). Not part
// of the public interface.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeQueries.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

constexpr uint32_t kNone = UINT32_MAX;

// Bullet's preallocated manifolds and pair algorithms; more spill to the heap.
constexpr int kManifoldPoolSize = 256;
constexpr int kCollisionAlgorithmPoolSize = 256;

// Where a collider takes part, from its trigger flag and whether a body carries
// it.
enum class ColliderRole : uint8_t {
  Trigger, // trigger without a body: sits in the trigger tree while it keeps
           // still, in the moving set while code or a parent moves it
  BodyTrigger, // trigger on a body: in the moving set, queries both trees
  Static, // solid without a body: in the static tree, joins Bullet near dynamic
          // bodies
  BodySolid, // solid on a body: in the moving set, queries the trigger tree;
             // part of its body's Bullet shape
};

// A moving collider's place in its layer's sweep list (sorted along z, the
// track's axis, where a crowd spreads the most).
struct SweepEntry {
  float minZ, maxZ;
  uint32_t id;
};

// A leaf that appeared in (or moved within) one of the two trees: a querier's
// cached candidates stay valid past it unless its box meets the leaf.
struct TreeChange {
  uint64_t epoch;
  Aabb box;
};

// A solid collider's own Bullet object (static solids only).
struct StaticObject {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  WorldShape builtFrom;
  bool inWorld = false;
  int idleSteps = 0;
};

// Laid out by use: a member's step reads its first 248 bytes (bounds and
// flags, what its shape was built from, its query, a capsule's shape) and a
// turned member the shape's frame too; a box tested as a candidate the first
// 40 bytes and its shape.
struct ColliderProxy {
  // Read for every candidate pair.
  Aabb aabb;
  int layer = 0;
  uint32_t body = kNone; // slot in bodies
  bool alive = false;
  ColliderRole role = ColliderRole::Static;
  bool wanted = false;     // static: near a dynamic body this step
  bool moving = false;     // trigger without a body held out of the tree
  bool lastPlain = false;  // lastPose is unrotated and unscaled, bit for bit
  bool frameValid = false; // frame is shape's, built from lastPose's rotation
                           // and scale, lastDims and lastCenter
  uint16_t stillSteps = 0; // steps a moving trigger has not moved
  Collider *collider = nullptr;
  GameObject *object = nullptr;
  const Transform *parentHint = nullptr; // last step's parent, to prefetch
  uint64_t chainKey = 0;
  // What the shape was built from, so an unmoved trigger or solid skips the
  // rebuild.
  Pose lastPose;
  glm::vec4 lastDims{-1.0f};
  glm::vec3 lastCenter{0.0f};
  // Tree candidates of a querying collider (a collider on a body), filtered by
  // layer, valid while its bounds stay inside queryBox, its layer is the one
  // queried with and no tree leaf appeared inside queryBox since queryEpoch.
  // The box reaches ahead along the last step's drift, so a running member
  // re-queries about every twenty steps.
  glm::vec3 lastMin{0.0f}; // aabb.min before the last step's sync
  Aabb queryBox;
  int queryLayer = -1;
  uint64_t queryEpoch = 0;
  std::vector<uint32_t> candidates;
  WorldShape shape;
  ShapeFrame frame;
  btDbvtNode *leaf = nullptr;
  btDbvt *tree = nullptr;
  std::unique_ptr<StaticObject> bullet;
};

struct BodyProxy {
  Rigidbody *rb = nullptr;
  GameObject *object = nullptr;
  bool alive = false;
  bool relinkChildren = false; // newly added: colliders below it must find it
  bool shapeDirty = true;
  bool modeDirty = true;
  bool inWorld = false;
  bool dynamicInBullet = false;
  bool wanted = false;
  int idleSteps = 0;
  int depth = 0;
  float builtMass = -1.0f;
  std::vector<uint32_t> solids;   // solid colliders carried by this body
  std::vector<uint32_t> triggers; // trigger colliders carried by this body
  // Every collider linked to this body since it was made, so a removed body
  // finds its colliders without a walk over all of them; entries may be stale
  // (checked on use).
  std::vector<uint32_t> linked;
  std::vector<uint32_t>
      builtSolids; // solids in the Bullet compound's child order
  std::vector<WorldShape> builtShapes; // what each child was built from
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  Pose pose;    // the object's world pose this step
  Pose written; // what the last write-back put into the transform
  glm::vec3 velocityBeforeStep{
      0.0f}; // contacts report the approach, not the rebound
  bool hasWritten = false;
};

// World poses of parent transforms, computed once per step: crowd members share
// a parent, so their colliders cost one composition each instead of a walk up
// the chain.
class PoseCache {
public:
  struct Entry {
    const Transform *t = nullptr;
    uint32_t stamp = 0;
    uint64_t chain = 0;
    Pose pose;
    bool plain = false; // unrotated and unscaled: children just add positions
  };
  void invalidate() { ++stamp_; }
  // The last entry found answers first: a crowd's members ask for their shared
  // parent one after another.
  const Entry &world(const Transform &t) {
    if (last_ && last_->t == &t && last_->stamp == stamp_)
      return *last_;
    if (shared_ && shared_->t == &t && shared_->stamp == stamp_)
      return *(last_ = shared_);
    return lookUp(t);
  }

  // Pose of an object's own transform (not cached) and the key of its parent
  // chain.
  Pose objectPose(const Transform &t, uint64_t &chain);
  // The same, and whether the pose is plain: true only when its rotation is
  // the identity and its scale one, bit for bit (false may still be plain).
  Pose objectPose(const Transform &t, uint64_t &chain, bool &plain);

private:
  const Entry &lookUp(const Transform &t);
  // The entry of t when it is the last one found or the last parent of a
  // lookup, else null: no hashing.
  const Entry *recent(const Transform &t) const {
    if (last_ && last_->t == &t && last_->stamp == stamp_)
      return last_;
    if (shared_ && shared_->t == &t && shared_->stamp == stamp_)
      return shared_;
    return nullptr;
  }
  std::array<Entry, 512> entries_{};
  const Entry *last_ = nullptr;
  // The parent of the last transform looked up: a crowd's, whose members
  // are then composed from it without entries of their own.
  const Entry *shared_ = nullptr;
  uint32_t stamp_ = 1;
};

struct ContactRecord {
  uint64_t key = 0;
  uint32_t a = kNone, b = kNone; // a < b; normals point from b towards a
  std::vector<ContactPoint> points;
  glm::vec3 velocityA{0.0f}, velocityB{0.0f};
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld &owner, const PhysicsWorldDef &def);
  ~Impl();

  PhysicsWorld &self;
  Scene *scene = nullptr;
  PhysicsLayers layers;
  glm::vec3 gravity;
  PhysicsStats stats;

  std::vector<ColliderProxy> proxies;
  std::vector<uint32_t> freeProxies, deadProxies;
  std::vector<BodyProxy> bodies;
  std::vector<uint32_t> freeBodies, deadBodies;
  std::vector<uint32_t> relinkQueue;
  bool listsDirty = true;
  bool bodiesAdded = false;

  std::vector<uint32_t> bodySolidIds, bodyTriggerIds, staticSolidIds,
      dynamicBodyIds, kinematicBodyIds;
  std::vector<uint32_t> movingTriggerIds; // triggers without a body, moving

  btDbvt triggerTree, staticTree, dynamicTree;
  bool treesGrew =
      false; // leaves inserted since the trees were last rebuilt top-down
  // Leaves per layer in the trigger tree [0] and the static tree [1], and the
  // layers present: a querier skips a tree holding none of its layers.
  std::array<std::array<uint32_t, 32>, 2> treeLayerCount{};
  std::array<uint32_t, 2> treeLayerMask{};
  // Epoch of the last tree change, and the changes after treeLogFloor.
  uint64_t treeEpoch = 1;
  uint64_t treeLogFloor = 1;
  std::vector<TreeChange> treeLog;
  std::array<uint32_t, 32>
      seenMatrix{}; // layer matrix the caches were built on
  // The moving set, per layer, rebuilt when its membership changes
  // (moverEpoch).
  uint64_t moverEpoch = 1;
  std::array<std::vector<SweepEntry>, 32> sweep;
  std::array<uint64_t, 32> sweepBuilt{};
  // Layers holding body triggers, body solids and moving free triggers.
  std::array<uint32_t, 3> moverKinds{};
  uint64_t moverKindsEpoch = 0;
  PoseCache poses;

  std::vector<uint64_t> pairs, prevPairs, enters, exits;
  std::vector<ContactRecord> contacts, prevContacts;
  std::vector<uint64_t> contactExits;

  // Bullet.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::unique_ptr<btOverlapFilterCallback> filter;
  size_t bulletObjects = 0;

  // PhysicsWorld.cpp
  void purge();
  void relink(uint32_t id);
  void rebuildLists();
  void syncProxy(uint32_t id);
  void syncAll();
  void triggerPass();
  void deliverTriggers();
  void deliverContacts();
  ColliderRole roleOf(const ColliderProxy &p) const;
  uint32_t findBody(const GameObject &obj) const;
  void placeInTree(ColliderProxy &p, uint32_t id);
  void insertLeaf(ColliderProxy &p, uint32_t id, btDbvt &tree);
  void removeLeaf(ColliderProxy &p);
  void noteTreeChange(const btDbvtVolume &v);
  void setMoving(ColliderProxy &p, uint32_t id, bool moving);
  bool cacheValid(const ColliderProxy &q) const;
  void queryTrees(ColliderProxy &q, uint32_t id);
  void sweepMovers();
  bool pairAllowed(const ColliderProxy &a, const ColliderProxy &b) const;
  void testPair(uint32_t a, uint32_t b);

  // Dynamics.cpp
  void setUpBullet();
  void tearDownBullet();
  void stepDynamics(float dt);
  void syncDynamicColliders();
  void collectContacts();
  void destroyBodyBullet(BodyProxy &b);
  void destroyStaticBullet(ColliderProxy &p);
  void buildBody(uint32_t slot);
  bool solidsResized(const BodyProxy &b) const;
  void placeSolids(BodyProxy &b);
  void refreshBodyShape(uint32_t slot);
  void configureBody(BodyProxy &b);
  void applyPending(BodyProxy &b, float dt);
  glm::vec3 closestPointOnBody(const BodyProxy &b, glm::vec3 p) const;
};

inline uint64_t pairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}
inline uint32_t pairFirst(uint64_t k) { return static_cast<uint32_t>(k >> 32); }
inline uint32_t pairSecond(uint64_t k) { return static_cast<uint32_t>(k); }

inline btDbvtVolume toVolume(const Aabb &a) {
  return btDbvtVolume::FromMM(btVector3(a.min.x, a.min.y, a.min.z),
                              btVector3(a.max.x, a.max.y, a.max.z));
}

// Visits every leaf of the tree whose volume overlaps box. Children are tested
// before they are pushed, so a walk pops only nodes that meet the box. A fixed
// stack covers any tree this game builds (depth < 128); a deeper subtree is
// walked by a nested call rather than missing leaves.
template <typename Fn>
void forEachLeafFrom(const btDbvtNode *root, const btDbvtVolume &vol, Fn &fn) {
  constexpr int kStack = 128;
  const btDbvtNode *stack[kStack];
  int top = 0;
  stack[top++] = root;
  while (top > 0) {
    const btDbvtNode *n = stack[--top];
    if (!n->isinternal()) {
      fn(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n->data)));
      continue;
    }
    for (const btDbvtNode *child : n->childs) {
      if (!Intersect(child->volume, vol))
        continue;
      if (top < kStack)
        stack[top++] = child;
      else
        forEachLeafFrom(child, vol, fn);
    }
  }
}

template <typename Fn>
void forEachLeaf(const btDbvt &tree, const Aabb &box, Fn &&fn) {
  const btDbvtNode *root = tree.m_root;
  if (!root)
    return;
  const btDbvtVolume vol = toVolume(box);
  if (Intersect(root->volume, vol))
    forEachLeafFrom(root, vol, fn);
}

} // namespace pf
