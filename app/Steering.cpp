#include "app/Steering.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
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

}  // namespace

float steerFingerStep(pf::Scene& scene, AlliesController& crowdRef, AlliesMovement& movementRef, const SteerLook& look,
                      SteerMemory& memory) {
  AlliesController* const crowd = &crowdRef;
  AlliesMovement* const movement = &movementRef;
  const pf::GameObject* front = crowd->TopChar();
  if (!front || crowd->memberCount() == 0) return 0.0f;
  const float frontZ = front->transform().position().z;
  const float limit = movement->leftRightCheckingRange;
  const float dt = std::max(1e-4f, scene.time().deltaTime);

  constexpr float kStep = 0.25f;         // shifts tried, units apart
  constexpr float kReach = 0.6f;         // a member's half width against obstacles
  constexpr float kGatherReach = 0.55f;  // a member passing this close surely takes a neutral
  constexpr float kPull = 3.0f;          // how far off a neutral still pulls
  constexpr float kSpeed = 15.0f;        // the crowd's running speed, units per second

  std::vector<float>& xs = memory.memberXs;
  xs.clear();
  for (const pf::GameObject* m : crowd->AlliesCrowd()) xs.push_back(m->transform().position().x);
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

  struct Span {
    float minX, maxX, weight, ahead, aheadOut = 0.0f;
  };
  std::vector<Span> danger, prizes;
  std::vector<std::pair<pf::ObjectRef, float>> seen;
  for (const char* tag : {Utilities::OBSTACLE_STANDARD_COLLIDER_TAG, Utilities::DESTROYABLE_OBSTACLE_TAG,
                          Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER}) {
    for (const pf::GameObject* o : scene.findObjectsWithTag(tag)) {
      const pf::Collider* c = o->getComponent<pf::Collider>();
      if (!c || !c->enabled() || !o->activeInHierarchy()) continue;
      const pf::Aabb b = c->bounds();
      const float ahead = b.min.z - frontZ;
      if (b.max.z < frontZ - 2.0f || ahead > look.dangerAheadUnits || b.min.y > 2.5f) continue;
      // A moving obstacle is weighed where it will be when the crowd reaches it (where it is,
      // the first time it is seen): its sideways speed over the last frame, carried forward.
      const float cx = 0.5f * (b.min.x + b.max.x);
      seen.emplace_back(o->ref(), cx);
      float minX = b.min.x, maxX = b.max.x;
      for (const auto& [ref, was] : memory.obstacleXs) {
        if (!(ref == o->ref())) continue;
        // Where it will be from the crowd's arrival to its passing (at most a second on).
        const float vx = (cx - was) / dt;
        const float in = vx * std::clamp(std::max(0.0f, ahead) / kSpeed, 0.0f, 1.0f);
        const float out = vx * std::clamp((b.max.z + 1.0f - frontZ) / kSpeed, 0.0f, 1.0f);
        minX = b.min.x + std::min(in, out);
        maxX = b.max.x + std::max(in, out);
        break;
      }
      // The nearer, the more it matters: there is less time left to get round it.
      const float w = 1.0f + std::max(0.0f, look.dangerAheadUnits - ahead) / look.dangerAheadUnits;
      danger.push_back({minX - kReach, maxX + kReach, w, std::max(0.0f, ahead), b.max.z + 1.0f - frontZ});
    }
  }
  memory.obstacleXs = std::move(seen);
  const pf::GameObject* crowdObj = &crowd->gameObject();
  for (const pf::GameObject* n : scene.findObjectsWithTag(Utilities::NEUTRAL_CHAR_TAG)) {
    const pf::Transform* up = n->transform().parent();
    if ((up && &up->gameObject() == crowdObj) || !n->activeInHierarchy()) continue;
    const glm::vec3 p = n->transform().position();
    const float ahead = p.z - frontZ;
    if (ahead < -1.0f || ahead > look.lookAheadUnits) continue;
    prizes.push_back({p.x, p.x, 1.0f + 2.0f * std::max(0.0f, look.lookAheadUnits - ahead) / look.lookAheadUnits,
                      std::max(0.0f, ahead)});
  }

  // Where the crowd will be, heading for shift d, once it has run `ahead` units: it moves
  // sideways a little slower than forward, so a far shift is only part-way done by a near row.
  auto shiftBy = [&](float d, float ahead, float perForward = kSidewaysPerForward, float lag = kLagUnits) {
    const float reach = std::max(0.0f, ahead - lag) * perForward;
    return std::clamp(d, -reach, reach);
  };
  const float wave = 3.0f * std::sin(6.2831853f * static_cast<float>(scene.time().time) / 3.0f);
  float best = 0.0f, bestScore = -1e30f;
  for (float d = -2.0f * limit; d <= 2.0f * limit; d += kStep) {
    if (left + d < -limit || right + d > limit) continue;
    float score = 0.0f;
    // An obstacle counts the members in it anywhere between the crowd's place as it reaches
    // the obstacle and as it leaves it (a quick turn counted generously: better early than hit).
    for (const Span& s : danger) {
      const float a = shiftBy(d, s.ahead, kTurnPerForward, 0.0f), b = shiftBy(d, s.aheadOut, kTurnPerForward, 0.0f);
      score -= 3.0f * s.weight * static_cast<float>(membersIn(s.minX - std::max(a, b), s.maxX - std::min(a, b)));
    }
    for (const Span& s : prizes) {
      const float off = nearest(s.minX - shiftBy(d, s.ahead));
      if (off <= kGatherReach)
        score += s.weight;
      else if (off < kPull)
        score += 0.3f * s.weight * (1.0f - (off - kGatherReach) / (kPull - kGatherReach));
    }
    // Ties go to the smallest move; with nothing in view, to the weave.
    const float rest = (danger.empty() && prizes.empty()) ? wave - (0.5f * (left + right)) : 0.0f;
    score -= 0.01f * std::fabs(d - rest);
    if (score > bestScore) {
      bestScore = score;
      best = d;
    }
  }
  const float gap = best - movement->XAxisInput;
  return std::clamp(gap * movement->kConvertPxtoWorldUnit * look.steerGain, -look.maxFingerStepPx,
                    look.maxFingerStepPx);
}

}  // namespace app
