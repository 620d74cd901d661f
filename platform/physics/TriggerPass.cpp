// The trigger pass: which pairs overlap this step, diffed against the last.
//
// Colliders on bodies and triggers moved by code or a parent form the moving
// set. Each collider on a body keeps cached candidates from the two trees (the
// still triggers, and for triggers the static solids). Pairs within the moving
// set come from a sweep along z over per-layer lists, run only for layer pairs
// that collide and can report: a crowd whose layer ignores itself never
// compares its members with each other.
#include "platform/physics/WorldImpl.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <iterator>

namespace pf {

namespace {

// A querying collider's cached candidate box: a margin all round, plus the
// ground it covers in the next few steps at its last drift (the crowd runs at
// 0.3 units per step). Sixteen steps and more: a walk of the tree costs about
// as much as testing a few more cached candidates for twenty steps. A jump
// longer than kMaxDrift is a teleport, not a heading, and gets no reach.
constexpr float kQueryMargin = 0.3f;
constexpr float kReachSteps = 16.0f;
constexpr float kMaxDrift = 1.0f;
// Tree changes a querier checks one by one before it just queries again.
constexpr int kMaxReplay = 16;

bool contains(const Aabb &outer, const Aabb &inner) {
  return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y &&
         outer.min.z <= inner.min.z && outer.max.x >= inner.max.x &&
         outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

// Moving sets stay nearly in order from step to step, so insertion sort is
// linear; a reshuffle (a teleport, a new wave) falls back to a full sort.
void sortAlongZ(std::vector<SweepEntry> &list) {
  const auto less = [](const SweepEntry &a, const SweepEntry &b) {
    return a.minZ < b.minZ;
  };
  size_t shifts = 0;
  const size_t budget = 8 * list.size() + 16;
  for (size_t i = 1; i < list.size(); ++i) {
    const SweepEntry e = list[i];
    size_t j = i;
    while (j > 0 && less(e, list[j - 1])) {
      list[j] = list[j - 1];
      --j;
      if (++shifts > budget) {
        list[j] = e;
        std::sort(list.begin(), list.end(), less);
        return;
      }
    }
    list[j] = e;
  }
}

} // namespace

bool PhysicsWorld::Impl::pairAllowed(const ColliderProxy &a,
                                     const ColliderProxy &b) const {
  if (!a.alive || !b.alive)
    return false;
  const auto trigger = [](const ColliderProxy &p) {
    return p.role == ColliderRole::Trigger ||
           p.role == ColliderRole::BodyTrigger;
  };
  if (!trigger(a) && !trigger(b))
    return false;
  if (a.body == kNone && b.body == kNone)
    return false;
  if (a.body == b.body)
    return false; // parts of one body never report
  return layers.collides(a.layer, b.layer);
}

void PhysicsWorld::Impl::testPair(uint32_t a, uint32_t b) {
  const ColliderProxy &A = proxies[a], &B = proxies[b];
  if (a == b || !A.aabb.overlaps(B.aabb) || !pairAllowed(A, B) ||
      !overlaps(A.shape, B.shape))
    return;
  pairs.push_back(pairKey(a, b));
}

bool PhysicsWorld::Impl::cacheValid(const ColliderProxy &q) const {
  if (q.queryEpoch < treeLogFloor || q.queryLayer != q.layer ||
      !contains(q.queryBox, q.aabb))
    return false;
  int seen = 0;
  for (auto it = treeLog.rbegin();
       it != treeLog.rend() && it->epoch > q.queryEpoch; ++it)
    if (++seen > kMaxReplay || it->box.overlaps(q.queryBox))
      return false;
  return true;
}

void PhysicsWorld::Impl::queryTrees(ColliderProxy &q, uint32_t id) {
  if (cacheValid(q)) {
    q.queryEpoch = treeEpoch;
    return;
  }
  // Reach differs a little per collider so a crowd moving in step does not
  // re-query all on the same step.
  const float steps = kReachSteps + static_cast<float>(id % 8);
  const glm::vec3 moved = q.aabb.min - q.lastMin;
  const glm::vec3 drift =
      glm::dot(moved, moved) <= kMaxDrift * kMaxDrift ? moved : glm::vec3(0.0f);
  const glm::vec3 reach = drift * steps;
  const glm::vec3 slack(kQueryMargin);
  q.queryBox = {q.aabb.min - slack + glm::min(reach, glm::vec3(0.0f)),
                q.aabb.max + slack + glm::max(reach, glm::vec3(0.0f))};
  q.queryEpoch = treeEpoch;
  q.queryLayer = q.layer;
  q.candidates.clear();
  const uint32_t mask = layers.collisionMask(q.layer);
  auto keep = [&](uint32_t t) {
    if (layers.collides(q.layer, proxies[t].layer))
      q.candidates.push_back(t);
  };
  bool queried = false;
  if (mask & treeLayerMask[0]) {
    forEachLeaf(triggerTree, q.queryBox, keep);
    queried = true;
  }
  if (q.role == ColliderRole::BodyTrigger && (mask & treeLayerMask[1])) {
    forEachLeaf(staticTree, q.queryBox, keep);
    queried = true;
  }
  stats.treeQueries += queried ? 1 : 0;
}

void PhysicsWorld::Impl::sweepMovers() {
  // Which layers hold which kinds of moving collider: they change only with
  // the moving set's membership or a member's layer (moverEpoch).
  if (moverKindsEpoch != moverEpoch) {
    moverKindsEpoch = moverEpoch;
    moverKinds = {};
    for (uint32_t id : bodyTriggerIds)
      moverKinds[0] |= 1u << proxies[id].layer;
    for (uint32_t id : bodySolidIds)
      moverKinds[1] |= 1u << proxies[id].layer;
    for (uint32_t id : movingTriggerIds)
      moverKinds[2] |= 1u << proxies[id].layer;
  }
  const uint32_t bodyTriggers = moverKinds[0], bodySolids = moverKinds[1],
                 freeTriggers = moverKinds[2];
  const uint32_t present = bodyTriggers | bodySolids | freeTriggers;
  if (!present)
    return;
  // The layers each layer must be swept against: they collide, and the kinds
  // on the two sides can make a pair (a trigger and a body among them).
  std::array<uint32_t, 32> partners{};
  uint32_t active = 0;
  for (int l = 0; l < 32; ++l) {
    const uint32_t bit = 1u << l;
    if (!(present & bit))
      continue;
    uint32_t can = 0;
    if (bodyTriggers & bit)
      can |= present;
    if (bodySolids & bit)
      can |= bodyTriggers | freeTriggers;
    if (freeTriggers & bit)
      can |= bodyTriggers | bodySolids;
    partners[size_t(l)] = can & layers.collisionMask(l);
    if (partners[size_t(l)])
      active |= bit | partners[size_t(l)];
  }
  if (!active)
    return;

  // Lists of the active layers: membership when the set changed, order along z
  // every step.
  uint32_t rebuild = 0;
  for (int l = 0; l < 32; ++l)
    if ((active >> l) & 1u && sweepBuilt[size_t(l)] != moverEpoch) {
      sweepBuilt[size_t(l)] = moverEpoch;
      sweep[size_t(l)].clear();
      rebuild |= 1u << l;
    }
  if (rebuild)
    for (const auto *ids : {&bodyTriggerIds, &bodySolidIds, &movingTriggerIds})
      for (uint32_t id : *ids)
        if ((rebuild >> proxies[id].layer) & 1u)
          sweep[size_t(proxies[id].layer)].push_back({0.0f, 0.0f, id});
  for (int l = 0; l < 32; ++l) {
    if (!((active >> l) & 1u))
      continue;
    for (SweepEntry &e : sweep[size_t(l)]) {
      const Aabb &box = proxies[e.id].aabb;
      e.minZ = box.min.z;
      e.maxZ = box.max.z;
    }
    sortAlongZ(sweep[size_t(l)]);
  }

  for (int a = 0; a < 32; ++a) {
    const uint32_t with = partners[size_t(a)];
    if (!with)
      continue;
    const std::vector<SweepEntry> &A = sweep[size_t(a)];
    if ((with >> a) & 1u) {
      for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = i + 1; j < A.size() && A[j].minZ <= A[i].maxZ; ++j)
          testPair(A[i].id, A[j].id);
    }
    for (int b = a + 1; b < 32; ++b) {
      if (!((with >> b) & 1u))
        continue;
      // Two sorted lists: each pair whose z spans meet is met once, from the
      // one that starts first.
      const std::vector<SweepEntry> &B = sweep[size_t(b)];
      size_t i = 0, j = 0;
      while (i < A.size() && j < B.size()) {
        if (A[i].minZ <= B[j].minZ) {
          for (size_t k = j; k < B.size() && B[k].minZ <= A[i].maxZ; ++k)
            testPair(A[i].id, B[k].id);
          ++i;
        } else {
          for (size_t k = i; k < A.size() && A[k].minZ <= B[j].maxZ; ++k)
            testPair(A[k].id, B[j].id);
          ++j;
        }
      }
    }
  }
}

void PhysicsWorld::Impl::triggerPass() {
  pairs.clear();
  for (const auto *ids : {&bodySolidIds, &bodyTriggerIds}) {
    for (uint32_t q : *ids) {
      ColliderProxy &Q = proxies[q];
      // Most steps nothing changed in the trees and the member is still well
      // inside its query box: cacheValid()'s answer without its walk.
      if (Q.queryEpoch != treeEpoch || Q.queryLayer != Q.layer ||
          !contains(Q.queryBox, Q.aabb))
        queryTrees(Q, q);
      for (uint32_t t : Q.candidates)
        testPair(q, t);
    }
  }
  sweepMovers();
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  enters.clear();
  exits.clear();
  std::set_difference(pairs.begin(), pairs.end(), prevPairs.begin(),
                      prevPairs.end(), std::back_inserter(enters));
  std::set_difference(prevPairs.begin(), prevPairs.end(), pairs.begin(),
                      pairs.end(), std::back_inserter(exits));
}

} // namespace pf
