#include "app/Steering.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesGatherer.h"
#include "crowd/AlliesMovement.h"
#include "crowd/ItemPickUp.h"
#include "game/Utilities.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The crowd's sideways reach while running: sideways units per forward unit once turning, and
// the run before a turn gets going.
constexpr float kSidewaysPerForward = 0.6f;
constexpr float kLagUnits = 1.0f;
// The quickest turn, for the obstacles: better counted too early than hit.
constexpr float kTurnPerForward = 1.3f;

struct Prize {
  float x = 0.0f, ahead = 0.0f, value = 0.0f;
  float reach = 0.0f;  // a member passing this close surely takes it
  bool joins = false;  // a neutral joins the crowd where it stood; a pickup only pays
};
struct Danger {
  float minX = 0.0f, maxX = 0.0f, ahead = 0.0f, aheadOut = 0.0f, weight = 0.0f;
  bool moves = false;  // it has changed lately: it may be out of the way in a moment
};
struct Row {
  float ahead = 0.0f;
  size_t first = 0, count = 0;  // into the prizes, sorted by ahead
};

using Plan = SteerPlan;

// Transform::position, bit for bit, with the parent's world matrix cached for the pass: the
// members share their parents, whose chains are then walked once a step instead of per member.
glm::vec3 positionIn(const pf::Transform& t, uint32_t pass) {
  const pf::Transform* parent = t.parent();
  if (!parent) return t.localPosition;
  return glm::vec3(parent->worldMatrix(pass) * glm::vec4(t.localPosition, 1.0f));
}

}  // namespace

FingerAction fingerAction(const SteerMemory& memory, bool& waiting) {
  if (memory.wait) {
    waiting = true;
    return FingerAction::Lift;
  }
  if (waiting) {
    waiting = false;
    return FingerAction::PutDown;
  }
  return FingerAction::Move;
}

float pingPong(float x, float lo, float hi) {
  const float span = hi - lo;
  if (span <= 1e-3f) return lo;
  float u = std::fmod(x - lo, 2.0f * span);
  if (u < 0.0f) u += 2.0f * span;
  return lo + (u <= span ? u : 2.0f * span - u);
}


// The finger plans the crowd's sideways shifts over the next few rows of prizes (neutrals, and
// keys and gifts): members keep their places, so the crowd moves as a block, and every neutral
// taken joins it where it stood, which widens it for the rows after. A small beam of plans is
// carried row by row; each plan scores what it takes (nearer rows weigh more) against members
// inside the deadly volumes it passes (a moving one where it will be). The finger heads for the
// best plan's first shift. With nothing to weigh it weaves.
float steerFingerStep(pf::Scene& scene, AlliesController& crowdRef, AlliesMovement& movementRef, const SteerLook& look,
                      SteerMemory& memory) {
  AlliesController* const crowd = &crowdRef;
  AlliesMovement* const movement = &movementRef;
  const pf::GameObject* front = crowd->TopChar();
  if (!front || crowd->memberCount() == 0) return 0.0f;
  // Nothing moves while the finger plans: world reads share one pass.
  const uint32_t pass = pf::Transform::newWorldPass();
  const float frontZ = positionIn(front->transform(), pass).z;
  const float limit = movement->leftRightCheckingRange;
  const float dt = std::max(1e-4f, scene.time().deltaTime);

  constexpr float kStep = 0.25f;         // shifts tried, units apart
  constexpr float kMargin = 0.1f;        // of a touch's reach, for the finger's aim
  constexpr float kObstacleMargin = 0.2f;  // of a member's width, against obstacles
  constexpr float kWatchAheadUnits = 45.0f;  // moving obstacles are watched from this far
  constexpr float kStill = 0.2f;         // sideways units per second below which it stands
  constexpr float kFence = 8.0f;         // the track's half width, to the fences
  constexpr float kPull = 3.0f;          // how far off the last row's neutrals still pull
  constexpr float kSpeed = 15.0f;        // the crowd's running speed, units per second
  constexpr float kRowDepth = 2.0f;      // prizes this close in depth are one row
  constexpr float kWiden = 0.3f;         // score per unit of width gained
  constexpr float kMemberCost = 12.0f;   // a member in a deadly volume, against a neutral's 1 to 3
  constexpr size_t kRowsPlanned = 3;
  constexpr float kMovedLately = 2.0f;      // s since an obstacle's box last changed
  constexpr float kStopUnits = 2.5f;        // a lifted finger lets the crowd coast about this far
  constexpr float kWaitAheadUnits = 4.0f;   // it waits for what is this close
  constexpr float kMaxWaitSec = 4.0f;
  constexpr size_t kBeam = 10;

  const float memberCost = look.careful ? 2.0f * kMemberCost : kMemberCost;
  std::vector<float>& xs = memory.memberXs;
  xs.clear();
  for (const pf::GameObject* m : crowd->AlliesCrowd()) xs.push_back(positionIn(m->transform(), pass).x);
  std::sort(xs.begin(), xs.end());
  const float left = xs.front(), right = xs.back();
  auto membersIn = [&](float a, float b) {
    return static_cast<int>(std::upper_bound(xs.begin(), xs.end(), b) - std::lower_bound(xs.begin(), xs.end(), a));
  };
  auto nearest = [&](float x) {
    auto it = std::lower_bound(xs.begin(), xs.end(), x);
    float d = 1e9f;
    if (it != xs.end()) d = *it - x;
    if (it != xs.begin()) d = std::min(d, x - *(it - 1));
    return d;
  };

  // How close a member must pass to touch a trigger: the trigger's half width plus the
  // member's, less a margin for the finger not landing exactly where it aimed.
  auto sideReach = [](const pf::GameObject& o) {
    const pf::Collider* c = o.getComponent<pf::Collider>();
    if (!c) return 0.0f;
    const pf::Aabb b = c->bounds();
    return 0.5f * (b.max.x - b.min.x);
  };
  const pf::GameObject* leadCollider = front->childCount() > 0 ? front->child(0) : nullptr;
  const float memberHalf = leadCollider ? sideReach(*leadCollider) : 0.25f;
  // Against obstacles a member counts a little wider than it is: better early than hit.
  const float kReach = memberHalf + kObstacleMargin;

  std::vector<Danger> danger;
  std::vector<SteerObstacle>& seen = memory.obstaclesNow;
  seen.clear();
  for (const char* tag : {Utilities::OBSTACLE_STANDARD_COLLIDER_TAG, Utilities::DESTROYABLE_OBSTACLE_TAG,
                          Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER}) {
    for (const pf::GameObject* o : scene.findObjectsWithTag(tag)) {
      const pf::Collider* c = o->getComponent<pf::Collider>();
      if (!c || !c->enabled() || !o->activeInHierarchy()) continue;
      const pf::Aabb b = c->bounds();
      const float ahead = b.min.z - frontZ;
      // Watched from further off than it is dodged, so its back-and-forth is known in time.
      if (b.max.z < frontZ - 2.0f || ahead > kWatchAheadUnits) continue;
      const float cx = 0.5f * (b.min.x + b.max.x), half = 0.5f * (b.max.x - b.min.x);
      SteerObstacle now;
      now.ref = o->ref();
      now.x = now.lo = now.hi = cx;
      now.bounds = b;
      now.sinceChange = 1e9f;
      for (const SteerObstacle& was : memory.obstacles) {
        if (!(was.ref == o->ref())) continue;
        now = was;
        now.bounds = b;
        now.x = cx;
        // Rising, falling, swinging or spinning: its box changes even where its centre stays.
        const bool changed = glm::any(glm::greaterThan(glm::abs(b.min - was.bounds.min), glm::vec3(1e-3f))) ||
                             glm::any(glm::greaterThan(glm::abs(b.max - was.bounds.max), glm::vec3(1e-3f)));
        now.sinceChange = changed ? 0.0f : was.sinceChange + dt;
        now.vx = (cx - was.x) / dt;
        now.lo = std::min(was.lo, cx);
        now.hi = std::max(was.hi, cx);
        const int dir = now.vx > kStill ? 1 : (now.vx < -kStill ? -1 : 0);
        if (dir != 0) {
          now.reversed = was.reversed || (was.dir != 0 && dir != was.dir);
          now.dir = dir;
        }
        break;
      }
      seen.push_back(now);
      // Raised out of the members' way (a hammer up, spikes drawn in) it is no danger now.
      if (ahead > look.dangerAheadUnits || b.min.y > 2.5f) continue;
      // A moving obstacle is weighed over where it will be from the crowd's arrival to its
      // passing: carried on at its last speed, turning back at the ends of its travel (those it
      // has been seen at, else the fences).
      float minX = b.min.x, maxX = b.max.x;
      if (std::fabs(now.vx) > kStill) {
        const float lo = now.reversed ? now.lo : -kFence + half, hi = now.reversed ? now.hi : kFence - half;
        const float tIn = std::max(0.0f, ahead) / kSpeed, tOut = std::max(0.0f, b.max.z + 1.0f - frontZ) / kSpeed;
        float pLo = 1e9f, pHi = -1e9f;
        for (int i = 0; i <= 4; ++i) {
          const float t = tIn + (tOut - tIn) * static_cast<float>(i) / 4.0f;
          const float x = pingPong(cx + now.vx * t, std::min(lo, cx), std::max(hi, cx));
          pLo = std::min(pLo, x);
          pHi = std::max(pHi, x);
        }
        minX = pLo - half;
        maxX = pHi + half;
      }
      // The nearer, the more it matters: there is less time left to get round it.
      const float w = 1.0f + std::max(0.0f, look.dangerAheadUnits - ahead) / look.dangerAheadUnits;
      const bool waitFor = now.sinceChange < kMovedLately && (!look.careful || std::fabs(now.vx) <= kStill);
      danger.push_back({minX - kReach, maxX + kReach, std::max(0.0f, ahead), b.max.z + 1.0f - frontZ, w, waitFor});
    }
  }
  std::swap(memory.obstacles, memory.obstaclesNow);

  std::vector<Prize> prizes;
  const pf::GameObject* crowdObj = &crowd->gameObject();
  auto prizeWeight = [&](float ahead) {
    return 1.0f + 2.0f * std::max(0.0f, look.lookAheadUnits - ahead) / look.lookAheadUnits;
  };
  for (const pf::GameObject* n : scene.findObjectsWithTag(Utilities::NEUTRAL_CHAR_TAG)) {
    const pf::Transform* up = n->transform().parent();
    if ((up && &up->gameObject() == crowdObj) || !n->activeInHierarchy()) continue;
    const glm::vec3 p = positionIn(n->transform(), pass);
    const float ahead = p.z - frontZ;
    if (ahead < -1.0f || ahead > look.lookAheadUnits) continue;
    // One that has joined (and since fallen) has its gatherer switched off. Searched only for
    // the few in sight: the track holds a hundred or so.
    const AlliesGatherer* g = n->getComponentInChildren<AlliesGatherer>();
    if (!g) continue;
    const float reach = std::max(0.1f, sideReach(g->gameObject()) + memberHalf - kMargin);
    prizes.push_back({p.x, std::max(0.0f, ahead), prizeWeight(ahead), reach, true});
  }
  // Keys and gifts lie on the track without a tag: looked for now and then, kept by reference.
  if (--memory.pickupRescan <= 0) {
    memory.pickupRescan = 30;
    memory.pickups.clear();
    std::vector<ItemPickUp*> found;
    for (const pf::GameObject* root : scene.roots()) root->getComponentsInChildren<ItemPickUp>(found);
    for (ItemPickUp* p : found)
      if (p->itemType == ItemType::Key || p->itemType == ItemType::Gift) memory.pickups.emplace_back(p);
  }
  for (const pf::Ref<ItemPickUp>& r : memory.pickups) {
    const ItemPickUp* p = r.get();
    if (!p || p->hasEnter || !p->gameObject().activeInHierarchy()) continue;
    const glm::vec3 at = positionIn(p->transform(), pass);
    const float ahead = at.z - frontZ;
    if (ahead < -1.0f || ahead > look.lookAheadUnits) continue;
    // A key brings the chest room nearer, a gift a prize: each worth a few neutrals.
    const float reach = std::max(0.1f, sideReach(p->gameObject()) + memberHalf - kMargin);
    prizes.push_back({at.x, std::max(0.0f, ahead), 2.0f * prizeWeight(ahead), reach, false});
  }
  std::sort(prizes.begin(), prizes.end(), [](const Prize& a, const Prize& b) { return a.ahead < b.ahead; });
  std::vector<Row> rows;
  for (size_t i = 0; i < prizes.size(); ++i) {
    if (rows.empty() || prizes[i].ahead - rows.back().ahead > kRowDepth) {
      if (rows.size() == kRowsPlanned + 1) break;
      rows.push_back({prizes[i].ahead, i, 0});
    }
    ++rows.back().count;
  }
  // The row past the planned ones only pulls: it shapes where the last planned row is taken.
  const Row* pullRow = rows.size() > kRowsPlanned ? &rows[kRowsPlanned] : nullptr;
  const size_t planned = std::min(rows.size(), kRowsPlanned);

  auto nearestIn = [&](const Plan& p, float x) {  // x in the crowd's current frame
    float d = nearest(x);
    for (int i = 0; i < p.gainedCount; ++i) d = std::min(d, std::fabs(p.gained[i] - x));
    return d;
  };
  // Whether a member or a gained place lies within reach of x: the nearest's test, stopping at
  // the first one close enough.
  auto reaches = [&](const Plan& p, float x, float reach) {
    if (std::max(p.left - x, x - p.right) > reach) return false;
    for (int i = 0; i < p.gainedCount; ++i)
      if (std::fabs(p.gained[i] - x) <= reach) return true;
    return nearest(x) <= reach;
  };
  // How far x lies outside the plan's extent (members and gained places all lie within it);
  // rounding keeps the order of differences, so the nearest is never closer than this.
  auto outside = [](const Plan& p, float x) { return std::max(p.left - x, x - p.right); };
  auto membersInPlan = [&](const Plan& p, float a, float b) {
    if (b < p.left || a > p.right) return 0;
    int n = membersIn(a, b);
    for (int i = 0; i < p.gainedCount; ++i) n += (p.gained[i] >= a && p.gained[i] <= b) ? 1 : 0;
    return n;
  };
  // Members inside the deadly volumes met while the crowd turns from shift `from` (at `z0`
  // ahead) to shift `to` (reached as fast as a quick turn goes), until `z1` ahead.
  auto dangerCost = [&](const Plan& p, float from, float to, float z0, float z1, bool movingOnly = false) {
    float cost = 0.0f;
    for (const Danger& s : danger) {
      if (s.ahead < z0 || s.ahead >= z1 || (movingOnly && !s.moves)) continue;
      auto at = [&](float z) {
        const float reach = std::max(0.0f, z - z0) * kTurnPerForward;
        return from + std::clamp(to - from, -reach, reach);
      };
      const float a = at(s.ahead), b = at(s.aheadOut);
      cost += memberCost * s.weight * static_cast<float>(membersInPlan(p, s.minX - std::max(a, b), s.maxX - std::min(a, b)));
    }
    return cost;
  };

  float best = 0.0f;
  const float wave = 3.0f * std::sin(6.2831853f * static_cast<float>(scene.time().time) / 3.0f);
  if (planned == 0) {
    // Nothing to take: keep clear of what is ahead, else weave.
    float bestScore = -1e30f;
    const float rest = danger.empty() ? wave - 0.5f * (left + right) : 0.0f;
    const Plan none{.left = left, .right = right};
    for (float d = -2.0f * limit; d <= 2.0f * limit; d += kStep) {
      if (left + d < -limit || right + d > limit) continue;
      const float score = -dangerCost(none, 0.0f, d, 0.0f, 1e9f) - 0.01f * std::fabs(d - rest);
      if (score > bestScore) {
        bestScore = score;
        best = d;
      }
    }
  } else {
    std::vector<Plan>& beam = memory.beam;
    std::vector<Plan>& parents = memory.parents;
    std::vector<float>& shifts = memory.shifts;
    std::vector<SteerRank>& order = memory.order;
    std::vector<SteerPick>& picks = memory.picks;
    beam.assign(1, Plan{.left = left, .right = right});
    float z0 = 0.0f;
    for (size_t r = 0; r < planned; ++r) {
      const Row& row = rows[r];
      const bool last = r + 1 == planned;
      // Plan p carried on to shift s at this row, into q.
      auto extend = [&](const Plan& p, float s, Plan& q) {
        q.shift = s;
        q.firstShift = r == 0 ? s : p.firstShift;
        q.score = p.score;
        q.left = p.left;
        q.right = p.right;
        q.gainedCount = p.gainedCount;
        std::copy_n(p.gained, p.gainedCount, q.gained);
        q.score -= dangerCost(p, p.shift, s, z0, last && !pullRow ? 1e9f : row.ahead);
        for (size_t i = row.first; i < row.first + row.count; ++i) {
          const Prize& pz = prizes[i];
          const float local = pz.x - s;
          if (!reaches(p, local, pz.reach)) continue;
          q.score += pz.value;
          if (pz.joins && q.gainedCount < Plan::kMaxGained) {
            q.gained[q.gainedCount++] = local;
            // A wider crowd takes more of a row later on: a neutral taken at the crowd's edge
            // is worth a little more than one taken in the middle.
            const float wider = std::max(0.0f, q.left - local) + std::max(0.0f, local - q.right);
            q.score += kWiden * wider;
            q.left = std::min(q.left, local);
            q.right = std::max(q.right, local);
          }
        }
        if (last && pullRow) {
          q.score -= dangerCost(q, s, s, row.ahead, 1e9f);
          for (size_t i = pullRow->first; i < pullRow->first + pullRow->count; ++i) {
            if (outside(q, prizes[i].x - s) >= kPull + prizes[i].reach) continue;
            const float off = nearestIn(q, prizes[i].x - s);
            if (off < kPull + prizes[i].reach)
              q.score += 0.3f * prizes[i].value * std::min(1.0f, 1.0f - (off - prizes[i].reach) / kPull);
          }
        }
        // Ties go to the smallest move.
        q.score -= 0.01f * std::fabs(s - p.shift);
      };
      // Sideways reach to this row: a turn takes a moment to get going before the first one.
      const float reach = std::max(0.0f, row.ahead - z0 - (r == 0 ? kLagUnits : 0.0f)) * kSidewaysPerForward;
      // Each way on is scored in one scratch plan and kept as its parent and shift: a plan is
      // large and a frame weighs hundreds, of which the beam keeps ten, built again from those.
      Plan scratch;
      order.clear();
      picks.clear();
      for (uint32_t parent = 0; parent < beam.size(); ++parent) {
        const Plan& p = beam[parent];
        const float lo = std::max(p.shift - reach, -limit - p.left), hi = std::min(p.shift + reach, limit - p.right);
        if (lo > hi) continue;
        // Every step across the reach, and the shifts that take a prize just at the crowd's
        // edge (which widens it the most).
        shifts.clear();
        for (float s = std::ceil(lo / kStep) * kStep; s <= hi + 1e-4f; s += kStep) shifts.push_back(s);
        for (size_t i = row.first; i < row.first + row.count; ++i) {
          // A neutral taken at the edge joins a little inside the reach.
          const float edge = prizes[i].reach - 0.05f;
          for (float s : {prizes[i].x - p.left + edge, prizes[i].x - p.right - edge})
            if (s >= lo && s <= hi) shifts.push_back(s);
        }
        for (float s : shifts) {
          extend(p, s, scratch);
          order.push_back({scratch.score, static_cast<uint32_t>(picks.size())});
          picks.push_back({parent, s});
        }
      }
      if (order.empty()) break;
      // Keep the best few, each a distinct shift, so the beam does not fill with near-copies,
      // ranked only as far as they are read, in the order a full sort gives them.
      SteerRanking ranking(order);
      std::swap(beam, parents);
      beam.clear();
      for (size_t k = 0; k < ranking.size(); ++k) {
        const SteerPick& pick = picks[ranking.at(k).index];
        if (std::any_of(beam.begin(), beam.end(),
                        [&](const Plan& b) { return std::fabs(b.shift - pick.shift) < 0.5f * kStep; }))
          continue;
        extend(parents[pick.parent], pick.shift, beam.emplace_back());
        if (beam.size() == kBeam) break;
      }
      z0 = row.ahead;
    }
    if (!beam.empty()) best = beam.front().firstShift;
  }
  memory.target = best;
  // Lift the finger and wait (the crowd coasts to a stop) when the way ahead runs members into
  // something that moves and may clear: a hammer down, an axe across, spikes up. Only from far
  // enough off to stop short of it, never once members are already in the way, and not for
  // ever: after a while it goes anyway, until it is past.
  {
    const Plan here{.left = left, .right = right};
    const bool blocked = dangerCost(here, 0.0f, best, kStopUnits, kWaitAheadUnits, true) > 0.0f;
    const bool tooLate = dangerCost(here, 0.0f, best, 0.0f, kStopUnits) > 0.0f;
    if (frontZ < memory.noWaitBeforeZ) {
      memory.wait = false;
    } else if (blocked && !tooLate) {
      memory.waitedSec = memory.wait ? memory.waitedSec + scene.time().unscaledDeltaTime : 0.0f;
      memory.wait = memory.waitedSec < kMaxWaitSec;
      if (!memory.wait) memory.noWaitBeforeZ = frontZ + kWaitAheadUnits;
    } else {
      memory.wait = false;
    }
  }
  const float gap = best - movement->XAxisInput;
  return std::clamp(gap * movement->kConvertPxtoWorldUnit * look.steerGain, -look.maxFingerStepPx,
                    look.maxFingerStepPx);
}

}  // namespace app
