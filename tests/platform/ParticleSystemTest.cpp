/*
 * Exercises particle emission, lifetimes, simulation spaces, clocks, seeding and the updater's
 * list of live systems, and ends with the frame arithmetic of texture sheets. The fixture holds
 * one scene with a registered updater and one emitter that stays silent until a test edits its
 * settings and calls play, emit or simulate. Time then advances by one of two routes: frames()
 * runs the scene, which reaches the system through the updater, while simulate() steps the system
 * directly. Expected counts follow from the step, 0.1 s per frame unless a test says otherwise.
 */
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/ParticleSystemsUpdater.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The scene has to be declared before the emitter, whose initializer already creates an object in
// it.
struct Particles : ::testing::Test {
  pf::Scene scene;
  pf::ParticleSystemsUpdater updater;
  pf::GameObject& emitter = scene.createObject("Fx");
  pf::ParticleSystem* ps = nullptr;

  Particles() {
    scene.addSystem(&updater);
    auto& p = emitter.addComponent<pf::ParticleSystem>();
    // With no play on awake and a zero rate, the particles a test counts come from what it asks
    // for itself.
    p.edit().playOnAwake = false;
    p.edit().rateOverTime = 0.0f;
    p.edit().startLifetime = 1.0f;
    p.edit().startSpeed = 0.0f;
    p.edit().randomSeed = 7;
    ps = &p;
  }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.frame(dt);
  }
};

TEST_F(Particles, BurstsEmitTheirCountOncePerCycle) {
  ps->edit().bursts = {{.timeSec = 0.0f, .count = 12}, {.timeSec = 0.5f, .count = 3, .cycles = 2, .intervalSec = 0.2f}};
  // Longer than the 3.1 s the test runs, so nothing dies and the count is the total emitted: 12,
  // then 12 + 3, then 12 + 3 + 3 = 18.
  ps->edit().startLifetime = 10.0f;
  ps->edit().durationSec = 1.0f;
  ps->edit().looping = false;
  ps->play();
  frames(1);
  EXPECT_EQ(ps->particleCount(), 12u);
  frames(5);  // t = 0.6: the first repeat of the second burst
  EXPECT_EQ(ps->particleCount(), 15u);
  frames(5);  // t = 1.1: the second repeat at 0.7, then the cycle ends
  EXPECT_EQ(ps->particleCount(), 18u);
  EXPECT_FALSE(ps->isEmitting());
  frames(20);
  EXPECT_EQ(ps->particleCount(), 18u) << "a finished one-shot emits no more";
}

TEST_F(Particles, LoopingBurstRepeatsEvenWhenOneFrameSpansCycles) {
  ps->edit().bursts = {{.timeSec = 0.0f, .count = 5}};
  ps->edit().startLifetime = 100.0f;
  ps->edit().durationSec = 1.0f;
  ps->play();
  // A single 2.5 s step over a 1 s duration crosses three cycle starts, and each owes its 5
  // particles: 3 * 5 = 15.
  ps->simulate(2.5f);  // cycles starting at 0, 1 and 2
  EXPECT_EQ(ps->particleCount(), 15u);
}

TEST_F(Particles, RateEmitsOverTimeAndParticlesExpireAfterTheirLifetime) {
  ps->edit().rateOverTime = 10.0f;
  // Lies between two multiples of the 0.1 s step, so no particle expires exactly on a frame.
  // Births 0.1 s apart leave ages of about 0, 0.1, 0.2, 0.3 and 0.4 alive, hence the steady count
  // of 5.
  ps->edit().startLifetime = 0.45f;
  ps->play();
  frames(3);  // 0.3 s: three born, none old enough to die
  EXPECT_EQ(ps->particleCount(), 3u);
  frames(10);  // steady state: the births of the last 0.45 s
  EXPECT_EQ(ps->particleCount(), 5u);
  for (auto& p : ps->particles()) {
    EXPECT_GT(p.remainingLifetime, 0.0f);
    EXPECT_LE(p.remainingLifetime, p.startLifetime);
  }
  // A plain stop ends emission only; the 0.6 s that follow outlast the 0.45 s lifetime, so the
  // last particles die of age.
  ps->stop();
  EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
  frames(6);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, StopAndClearDropsEveryParticle) {
  ps->emit(8);
  // emit() alone puts a system that was never played into the playing state.
  EXPECT_TRUE(ps->isPlaying());
  ps->stop(pf::ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, MaxParticlesCapsTheCount) {
  ps->edit().maxParticles = 4;
  ps->emit(10);
  EXPECT_EQ(ps->particleCount(), 4u);
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesFollowIt) {
  for (auto space : {pf::SimulationSpace::World, pf::SimulationSpace::Local}) {
    // Drops the particle of the previous pass, or the second space would find two.
    ps->stop(pf::ParticleStopBehavior::StopEmittingAndClear);
    emitter.transform().localPosition = {0, 0, 0};
    ps->edit().simulationSpace = space;
    ps->edit().shape = pf::EmitterShape::Box;
    // A box without extent puts the birth exactly at the emitter's origin, so any offset seen
    // later comes from the move.
    ps->edit().boxSize = glm::vec3(0.0f);
    ps->emit(1);
    emitter.transform().localPosition = {5, 0, 0};
    frames(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    float x = ps->worldPosition(ps->particles()[0]).x;
    EXPECT_NEAR(x, space == pf::SimulationSpace::World ? 0.0f : 5.0f, 1e-4f);
  }
}

TEST_F(Particles, WorldSpaceEmissionUsesTheEmitterPoseAndGravityPullsDown) {
  emitter.transform().localPosition = {1, 2, 3};
  emitter.transform().setLocalEulerAngles({0, 0, 90});  // local +y now points to world -x
  ps->edit().simulationSpace = pf::SimulationSpace::World;
  ps->edit().shape = pf::EmitterShape::Box;
  ps->edit().boxSize = glm::vec3(0.0f);
  ps->edit().startSpeed = 2.0f;
  ps->edit().gravityModifier = 1.0f;
  ps->emit(1);
  const auto& p = ps->particles()[0];
  EXPECT_NEAR(glm::distance(p.position, glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
  EXPECT_NEAR(p.velocity.x, -2.0f, 1e-4f);
  ps->simulate(0.5f);
  // Half a second at 9.81 gives about -4.9; the bound leaves room for the integration step.
  EXPECT_LT(ps->particles()[0].velocity.y, -4.0f);
}

TEST_F(Particles, UnscaledTimeIgnoresTheTimeScale) {
  ps->edit().rateOverTime = 10.0f;
  ps->edit().startLifetime = 100.0f;
  scene.time().timeScale = 0.0f;
  ps->play();
  frames(5);
  EXPECT_EQ(ps->particleCount(), 0u) << "game time stopped";
  // Only the clock changes here: five more frames of 0.1 s at 10 per second now give 5 particles,
  // and none are owed for the frames spent at time scale zero.
  ps->edit().useUnscaledTime = true;
  frames(5);
  EXPECT_EQ(ps->particleCount(), 5u);
}

TEST_F(Particles, ManualSimulationIsLeftToItsOwner) {
  ps->edit().manualSimulation = true;
  ps->edit().rateOverTime = 10.0f;
  ps->edit().startLifetime = 100.0f;
  ps->play();
  frames(5);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 5u);
}

TEST_F(Particles, InactiveEffectDoesNotSimulate) {
  ps->edit().rateOverTime = 10.0f;
  ps->edit().startLifetime = 100.0f;
  ps->play();
  // Deactivated after play(), so a system already playing must be held back too.
  emitter.setActive(false);
  frames(5);
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(Particles, SameSeedGivesTheSameParticles) {
  auto run = [](uint32_t seed) {
    // Each run builds its own scene and system, so the seed is the only thing that differs between
    // runs.
    pf::Scene s;
    auto& p = s.createObject("Fx").addComponent<pf::ParticleSystem>();
    p.edit().playOnAwake = false;
    p.edit().randomSeed = seed;
    p.edit().shape = pf::EmitterShape::Sphere;
    p.edit().startSize = pf::MinMaxFloat(0.1f, 0.9f);
    p.edit().startColor = pf::MinMaxColor(glm::vec4(0.0f), glm::vec4(1.0f));
    p.emit(20);
    p.simulate(0.3f);
    std::vector<float> out;
    for (auto& q : p.particles()) out.insert(out.end(), {q.position.x, q.position.y, q.startSize, q.startColor.r});
    return out;
  };
  EXPECT_EQ(run(3), run(3));
  // Guards the equality above from passing merely because the seed has no effect.
  EXPECT_NE(run(3), run(4));
}

// The updater walks only live systems; each way of waking an idle one must put it back.
TEST_F(Particles, IdleSystemsLeaveTheUpdatersListAndEveryWayOfWakingOneIsSimulated) {
  // One way to wake an idle system. The fixture is passed in because the table's lambdas capture
  // nothing.
  struct Case {
    const char* name;
    std::function<void(Particles&)> wake;
  };
  const std::vector<Case> cases = {
      {"played again", [](Particles& f) { f.ps->play(); }},
      {"emits while stopped", [](Particles& f) { f.ps->emit(3); }},
      {"restarted by simulate", [](Particles& f) { f.ps->simulate(0.0f, true); }},
      {"played while inactive, then activated",
       [](Particles& f) {
         f.emitter.setActive(false);
         f.ps->play();
         f.emitter.setActive(true);
       }},
      {"manual system handed back to the updater",
       [](Particles& f) {
         // Two frames pass while the updater leaves the system alone, so clearing the flag must be
         // enough to have it visited again.
         f.ps->edit().manualSimulation = true;
         f.ps->play();
         f.frames(2);
         f.ps->edit().manualSimulation = false;
       }},
  };
  for (const auto& c : cases) {
    // Settings are written anew for every case, so each starts from the same one-shot: 4 particles
    // at time 0, dead by 0.25 s, emission over at 0.5 s, well within the ten frames below.
    ps->edit().manualSimulation = false;
    ps->edit().rateOverTime = 0.0f;
    ps->edit().bursts = {{.timeSec = 0.0f, .count = 4}};
    ps->edit().looping = false;
    ps->edit().durationSec = 0.5f;
    ps->edit().startLifetime = 0.25f;
    ps->play();
    frames(10);  // the one-shot has finished and its particles have died
    ASSERT_FALSE(ps->isAlive()) << c.name;
    EXPECT_FALSE(ps->isListedLive()) << c.name << ": a finished, empty system is not visited";
    // This is the scene's only particle system, so the whole list must be empty.
    EXPECT_TRUE(pf::SceneRegistry<pf::LiveParticleSystem>::activeIn(scene).empty()) << c.name;

    c.wake(*this);
    frames(1);
    EXPECT_TRUE(ps->isListedLive()) << c.name;
    EXPECT_GT(ps->particleCount(), 0u) << c.name << ": emits again";
    // One 0.1 s frame takes a 0.25 s lifetime down to about 0.15; a particle still at its full
    // lifetime would mean the updater never reached the system.
    for (auto& p : ps->particles()) EXPECT_LT(p.remainingLifetime, p.startLifetime) << c.name << ": and ages";
    frames(10);
    EXPECT_EQ(ps->particleCount(), 0u) << c.name << ": the updater kept it until its particles died";
    EXPECT_FALSE(ps->isListedLive()) << c.name;
  }
}

TEST_F(Particles, DisabledOrDestroyedSystemIsDroppedFromTheUpdatersList) {
  ps->edit().rateOverTime = 10.0f;
  ps->play();
  frames(1);
  ASSERT_TRUE(ps->isListedLive());
  ps->setEnabled(false);
  // Checked with no frame in between: disabling delists the system at once, not on the updater's
  // next pass.
  EXPECT_FALSE(ps->isListedLive());
  ps->setEnabled(true);
  ps->play();
  ASSERT_TRUE(ps->isListedLive());
  // Destroyed while still listed, the case in which a stale entry would point at freed memory.
  scene.destroy(emitter);
  frames(2);  // the updater must not touch the freed system
  EXPECT_TRUE(pf::SceneRegistry<pf::LiveParticleSystem>::activeIn(scene).empty());
}

TEST(TextureSheet, FramesAndTextureRectanglesOverLife) {
  pf::TextureSheet sheet;
  sheet.enabled = true;
  sheet.tilesX = 4;
  sheet.tilesY = 2;
  EXPECT_EQ(sheet.frameAt(0.0f), 0);
  EXPECT_EQ(sheet.frameAt(0.5f), 4);
  // 4 * 2 tiles make 8 frames, and the index is rounded down: 0.99 * 8 = 7.92 gives 7, the last
  // one.
  EXPECT_EQ(sheet.frameAt(0.99f), 7);
  // Frame 4 is the first column of the second row. The rectangle holds the minimum u and v, then
  // the maximum: u from 0 to 0.25, v from 0.5 to 1.
  EXPECT_EQ(sheet.frameRect(4), glm::vec4(0.0f, 0.5f, 0.25f, 1.0f));
  sheet.mode = pf::TextureSheet::Mode::SingleRow;
  sheet.rowIndex = 1;
  // Only the row's 4 tiles are played: 0.5 * 4 = 2, added to the row's first frame, 4, gives 6.
  EXPECT_EQ(sheet.frameAt(0.5f), 6);  // third column of the second row
  sheet.mode = pf::TextureSheet::Mode::WholeSheet;
  sheet.cycleCount = 2.0f;
  // 0.75 * 2 cycles = 1.5; the fraction 0.5 of 8 frames gives 4.
  EXPECT_EQ(sheet.frameAt(0.75f), 4);  // halfway through the second play
}

}  // namespace
