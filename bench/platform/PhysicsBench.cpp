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
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
  scene.frame(0.0f); // start() of everything, no step
  world.step(scene, 0.0f,
             0.0f); // the first step builds the trees, as a level load would
  events = {};

  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    for (pf::Transform *t : members) {
      t->localPosition.z += kSpeed * kStep;
      if (t->localPosition.z > kTrackEnd)
        t->localPosition.z -= kTrackEnd;
    }
    const auto t0 = std::chrono::steady_clock::now();
    world.step(scene, kStep, kStep);
    const auto t1 = std::chrono::steady_clock::now();
    const double sec = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(sec);
    samples.push_back(sec * 1e6);
  }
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
  state.counters["enters"] = static_cast<double>(events.enters);
  state.counters["stays"] = static_cast<double>(events.stays);
  state.counters["exits"] = static_cast<double>(events.exits);
  state.counters["queries_per_step"] =
      static_cast<double>(world.stats().treeQueries) /
      static_cast<double>(samples.size());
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
BENCHMARK(PhysicsTriggerMembers)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(1100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
