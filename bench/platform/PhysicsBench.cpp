// The crowd crossing a track of triggers, through the real components and
// world: N members (kinematic bodies with upright capsules, radius 0.25,
// cylinder 0.5, on a grid 0.6 apart) run along +z at 15 units/s over 200 static
// trigger boxes (half extents 1 x 1 x 0.25) spread along z = 5 ... 295. One
// iteration is one 0.02 s physics step; 1,100 of them take the crowd across the
// track (members wrap back to the start past the end). Only the step is timed;
// mean and 95th-percentile microseconds per step are reported as counters, with
// the events.
//
//   PhysicsTriggers/N        members carry solid capsules
//   PhysicsTriggerMembers/N  members carry trigger capsules on a layer that
//                            ignores itself, as the game's crowd does
//   PhysicsStandingMembers/N members as the game nests them (each collider
//                            object under a member that also holds its model
//                            and effects, the members turned), standing still
//                            among the boxes as a fighting crowd does but for
//                            every 20th, which shuffles a little each step
//   PhysicsTriggerReference/N/R the same scene and the same events from the
//                            best design we know, written straight on Bullet:
//                            the trigger volumes in one btDbvt built once, each
//                            member's capsule a query against it (again only
//                            once it has moved R tenths of a unit from where
//                            it last asked; R = 0: every step), an exact
//                            capsule-box test, a sorted overlap list per
//                            member. The fastest R at 1,000 members is the
//                            figure PhysicsTriggerMembers is held to.
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
constexpr float kSpeed = 15.0f;
constexpr float kTrackEnd = 300.0f;
constexpr int kTriggers = 200;

struct EventCount {
  int64_t enters = 0, stays = 0, exits = 0;
};

// On every trigger box: what an obstacle or pickup does on contact, minus the
// game.
struct CountEvents : pf::Component {
  EventCount *out = nullptr;
  void onTriggerEnter(pf::Collider &) override { ++out->enters; }
  void onTriggerStay(pf::Collider &) override { ++out->stays; }
  void onTriggerExit(pf::Collider &) override { ++out->exits; }
};

// Runs the timed loop: every member a step down the track (wrapping at its end), then one
// timed step; the samples in microseconds, one per iteration.
template <class Step>
std::vector<double> timeSteps(benchmark::State &state,
                              const std::vector<pf::Transform *> &members,
                              Step &&step) {
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    for (pf::Transform *t : members) {
      t->localPosition.z += kSpeed * kStep;
      if (t->localPosition.z > kTrackEnd)
        t->localPosition.z -= kTrackEnd;
    }
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const auto t1 = std::chrono::steady_clock::now();
    const double sec = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(sec);
    samples.push_back(sec * 1e6);
  }
  return samples;
}

void countEvents(benchmark::State &state, const EventCount &events) {
  state.counters["enters"] = static_cast<double>(events.enters);
  state.counters["stays"] = static_cast<double>(events.stays);
  state.counters["exits"] = static_cast<double>(events.exits);
}

// The track's 200 trigger boxes, spread along it at random across its width.
void addObstacles(pf::Scene &scene, pf::Rng &rng, float halfWidth,
                  EventCount &events) {
  for (int i = 0; i < kTriggers; ++i) {
    pf::GameObject &t = scene.createObject("obstacle");
    t.transform().localPosition = {rng.rangeFloat(-halfWidth, halfWidth), 0.5f,
                                   5.0f + 290.0f * static_cast<float>(i) /
                                              (kTriggers - 1)};
    auto &box = t.addComponent<pf::BoxCollider>();
    box.size = {2.0f, 2.0f, 0.5f};
    box.isTrigger = true;
    t.addComponent<CountEvents>().out = &events;
  }
}

void crossTrack(benchmark::State &state, bool triggerMembers) {
  const int n = static_cast<int>(state.range(0));
  pf::Scene scene;
  scene.time().fixedDeltaTime = kStep;
  pf::PhysicsWorld world;
  world.attach(scene);
  EventCount events;

  const int ally = pf::PhysicsLayers::layerFromName("Ally Character");
  if (triggerMembers)
    world.layers().setCollision(ally, ally, false);
  pf::GameObject &crowd = scene.createObject("crowd");
  std::vector<pf::Transform *> members;
  const int cols =
      static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  const float halfWidth = 0.5f * 0.6f * static_cast<float>(cols - 1);
  for (int i = 0; i < n; ++i) {
    pf::GameObject &m = scene.createObject("member", &crowd);
    m.transform().localPosition = {-halfWidth +
                                       0.6f * static_cast<float>(i % cols),
                                   0.0f, -0.6f * static_cast<float>(i / cols)};
    pf::GameObject &standard = scene.createObject("standard", &m);
    standard.tag = "NeutralStandardCollider";
    standard.layer = ally;
    standard.transform().localPosition = {0, 0.5f, 0};
    standard.addComponent<pf::Rigidbody>().setKinematic(true);
    auto &cap = standard.addComponent<pf::CapsuleCollider>();
    cap.radius = 0.25f;
    cap.height = 1.0f;
    cap.isTrigger = triggerMembers;
    members.push_back(&m.transform());
  }
  pf::Rng rng(42);
  addObstacles(scene, rng, halfWidth, events);
  scene.frame(0.0f); // start() of everything, no step
  world.step(scene, 0.0f,
             0.0f); // the first step builds the trees, as a level load would
  events = {};

  std::vector<double> samples =
      timeSteps(state, members, [&] { world.step(scene, kStep, kStep); });
  std::sort(samples.begin(), samples.end());
  double sum = 0;
  for (double s : samples)
    sum += s;
  const size_t p95 =
      std::min(samples.size() - 1,
               static_cast<size_t>(0.95 * static_cast<double>(samples.size())));
  state.counters["mean_us"] = sum / static_cast<double>(samples.size());
  state.counters["p95_us"] = samples[p95];
  state.counters["max_us"] = samples.back();
  countEvents(state, events);
  state.counters["queries_per_step"] =
      static_cast<double>(world.stats().treeQueries) /
      static_cast<double>(samples.size());
}

// The reference: the same members (scene objects moved the same way, their
// capsules read from the transforms) and the same 200 boxes, without the
// engine's components.
void PhysicsTriggerReference(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  pf::Scene scene;
  pf::GameObject &crowd = scene.createObject("crowd");
  std::vector<pf::Transform *> members, standards;
  const int cols =
      static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  const float halfWidth = 0.5f * 0.6f * static_cast<float>(cols - 1);
  for (int i = 0; i < n; ++i) {
    pf::GameObject &m = scene.createObject("member", &crowd);
    m.transform().localPosition = {-halfWidth +
                                       0.6f * static_cast<float>(i % cols),
                                   0.0f, -0.6f * static_cast<float>(i / cols)};
    pf::GameObject &standard = scene.createObject("standard", &m);
    standard.transform().localPosition = {0, 0.5f, 0};
    members.push_back(&m.transform());
    standards.push_back(&standard.transform());
  }
  struct Box {
    btVector3 centre, half;
  };
  std::vector<Box> boxes;
  btDbvt tree;
  pf::Rng rng(42);
  for (int i = 0; i < kTriggers; ++i) {
    const btVector3 c(rng.rangeFloat(-halfWidth, halfWidth), 0.5f,
                      5.0f + 290.0f * static_cast<float>(i) / (kTriggers - 1));
    const btVector3 h(1.0f, 1.0f, 0.25f);
    boxes.push_back({c, h});
    tree.insert(btDbvtVolume::FromMM(c - h, c + h),
                reinterpret_cast<void *>(static_cast<intptr_t>(i)));
  }
  tree.optimizeTopDown(8);

  constexpr float kRadius = 0.25f, kHalfSegment = 0.25f;
  // Each member's boxes of the last step, sorted; this step's are built beside
  // them and compared in one merge.
  std::vector<std::vector<uint16_t>> was(static_cast<size_t>(n)),
      now(static_cast<size_t>(n));
  EventCount events;
  // Each member keeps the boxes that touch its capsule's box grown by
  // kReach (found by walking the tree with a stack on the frame: Bullet's
  // collideTV allocates one per call) and walks the tree again only once its
  // capsule leaves that grown box; each step tests those few boxes exactly.
  const float kReach = static_cast<float>(state.range(1)) / 10.0f;
  struct Reach {
    btDbvtVolume box;
    std::vector<uint16_t> near;
    bool valid = false;
  };
  std::vector<Reach> reach(static_cast<size_t>(n));
  const btVector3 ext(kRadius, kRadius + kHalfSegment, kRadius);
  int64_t walks = 0;
  auto walk = [&](const btDbvtVolume &volume, std::vector<uint16_t> &out) {
    ++walks;
    out.clear();
    const btDbvtNode *stack[64];
    int top = 0;
    if (tree.m_root) stack[top++] = tree.m_root;
    while (top > 0) {
      const btDbvtNode *node = stack[--top];
      if (!Intersect(node->volume, volume)) continue;
      if (node->isinternal()) {
        stack[top++] = node->childs[0];
        stack[top++] = node->childs[1];
        continue;
      }
      out.push_back(static_cast<uint16_t>(reinterpret_cast<intptr_t>(node->data)));
    }
    std::sort(out.begin(), out.end());
  };
  auto query = [&](const btVector3 &at, Reach &r, std::vector<uint16_t> &out) {
    const btDbvtVolume tight = btDbvtVolume::FromMM(at - ext, at + ext);
    if (!r.valid || !r.box.Contain(tight)) {
      const btVector3 grow(kReach, kReach, kReach);
      r.box = btDbvtVolume::FromMM(at - ext - grow, at + ext + grow);
      walk(r.box, r.near);
      r.valid = true;
    }
    for (uint16_t i : r.near) {  // sorted, so out is too
      const Box &b = boxes[i];
      // Upright segment against an axis-aligned box: each axis apart.
      const float dx = std::max(std::fabs(at.x() - b.centre.x()) - b.half.x(), 0.0f);
      const float dz = std::max(std::fabs(at.z() - b.centre.z()) - b.half.z(), 0.0f);
      const float dy = std::max(std::fabs(at.y() - b.centre.y()) - b.half.y() - kHalfSegment, 0.0f);
      if (dx * dx + dy * dy + dz * dz <= kRadius * kRadius) out.push_back(i);
    }
  };
  auto step = [&] {
    const uint32_t pass = pf::Transform::newWorldPass();
    for (size_t m = 0; m < standards.size(); ++m) {
      const glm::vec4 p = standards[m]->worldMatrix(pass)[3];
      now[m].clear();
      query(btVector3(p.x, p.y, p.z), reach[m], now[m]);
      size_t a = 0, b = 0;
      const std::vector<uint16_t> &before = was[m], &after = now[m];
      while (a < before.size() || b < after.size()) {
        if (b == after.size() || (a < before.size() && before[a] < after[b])) {
          ++events.exits;
          ++a;
        } else if (a == before.size() || after[b] < before[a]) {
          ++events.enters;  // and its first stay, as the engine delivers them
          ++events.stays;
          ++b;
        } else {
          ++events.stays;
          ++a;
          ++b;
        }
      }
      was[m].swap(now[m]);
    }
  };
  step();  // the start positions, as the first step of the engine's run
  events = {};
  std::vector<double> samples = timeSteps(state, members, step);
  double sum = 0;
  for (double s : samples)
    sum += s;
  state.counters["mean_us"] = sum / static_cast<double>(samples.size());
  countEvents(state, events);
  state.counters["walks_per_step"] =
      static_cast<double>(walks) / static_cast<double>(samples.size() + 1);
}

void standingCrowd(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  pf::Scene scene;
  scene.time().fixedDeltaTime = kStep;
  pf::PhysicsWorld world;
  world.attach(scene);
  EventCount events;
  const int ally = pf::PhysicsLayers::layerFromName("Ally Character");
  world.layers().setCollision(ally, ally, false);
  pf::GameObject &crowd = scene.createObject("crowd");
  crowd.transform().localPosition = {0.0f, 0.0f, 20.0f};
  std::vector<pf::Transform *> shufflers;
  const int cols =
      static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  const float halfWidth = 0.5f * 0.6f * static_cast<float>(cols - 1);
  pf::Rng rng(7);
  for (int i = 0; i < n; ++i) {
    pf::GameObject &m = scene.createObject("member", &crowd);
    m.transform().localPosition = {-halfWidth +
                                       0.6f * static_cast<float>(i % cols),
                                   0.0f, -0.6f * static_cast<float>(i / cols)};
    m.transform().localRotation = glm::angleAxis(
        glm::radians(rng.rangeFloat(-40.0f, 40.0f)), glm::vec3(0, 1, 0));
    pf::GameObject &standard = scene.createObject("standard", &m);
    standard.layer = ally;
    standard.addComponent<pf::Rigidbody>().setKinematic(true);
    auto &cap = standard.addComponent<pf::CapsuleCollider>();
    cap.center = {0.0f, 0.5f, 0.0f};
    cap.radius = 0.25f;
    cap.height = 1.0f;
    cap.isTrigger = true;
    scene.createObject("model", &m);
    scene.createObject("shadow", &m);
    scene.createObject("fx", &m);
    if (i % 20 == 0)
      shufflers.push_back(&m.transform());
  }
  addObstacles(scene, rng, halfWidth, events);
  scene.frame(0.0f);
  world.step(scene, 0.0f, 0.0f);
  events = {};
  double sum = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const float dx = (steps % 2 == 0 ? 0.01f : -0.01f);
    for (pf::Transform *t : shufflers)
      t->localPosition.x += dx;
    const auto t0 = std::chrono::steady_clock::now();
    world.step(scene, kStep, kStep);
    const auto t1 = std::chrono::steady_clock::now();
    const double sec = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(sec);
    sum += sec * 1e6;
    ++steps;
  }
  state.counters["mean_us"] = sum / static_cast<double>(steps);
  state.counters["stays"] = static_cast<double>(events.stays);
}

void PhysicsTriggers(benchmark::State &state) { crossTrack(state, false); }
void PhysicsTriggerMembers(benchmark::State &state) { crossTrack(state, true); }

BENCHMARK(PhysicsTriggers)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(1100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsTriggerReference)
    ->Args({50, 10})
    ->Args({200, 10})
    ->Args({1000, 0})
    ->Args({1000, 5})
    ->Args({1000, 10})
    ->Args({1000, 20})
    ->Args({1000, 40})
    ->Iterations(1100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(standingCrowd)
    ->Name("PhysicsStandingMembers")
    ->Arg(1000)
    ->Iterations(1100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsTriggerMembers)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(1100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
