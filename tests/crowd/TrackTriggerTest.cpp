// Pressure buttons on the real templates: members standing on the pad fire the trap once,
// through the trap's animation (found by trapAnimatorIndex) or its script-driven elements;
// a button whose trap is missing clicks, logs once and leaves everything still. And the traps
// that fire on their own trigger: bear trap, rolling ball, fragile crates.
#include "CrowdSceneSupport.h"
#include "crowd/ObstacleTraps.h"
#include "crowd/TriggerButton.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace {

using crowdtest::CrowdScene;

struct PressureButton : CrowdScene {
  static constexpr glm::vec3 kPad{0.0f, 0.0f, 10.0f};
  pf::GameObject& trap = scene.createObject("Trap");

  pf::GameObject& place(const char* path, glm::vec3 at, const char* name) {
    pf::InstantiateOptions o;
    o.parent = &trap;
    o.position = at;
    pf::GameObject& g = *pf::instantiate(scene, path, o);
    g.name = name;
    return g;
  }
  TriggerButton& button() {
    pf::InstantiateOptions o;
    o.parent = &trap;
    o.position = kPad;
    return *pf::instantiate(scene, "Obstacles/TriggerButton", o)->getComponent<TriggerButton>();
  }
  void crowdOnThePad(int n) {
    for (int i = 0; i < n; ++i) character(kPad + glm::vec3(-0.6f + 0.6f * i, 0, 0.3f * (i % 2)), true);
  }
};

TEST_F(PressureButton, ThirdChildsAnimationFiresOnceWithSeveralMembersOnIt) {
  scene.createObject("Stand", &trap);
  scene.createObject("Lamp", &trap);
  pf::GameObject& crusher = place("Obstacles/Crusher", {0, 0, 16}, "Crusher");
  TriggerButton& b = button();
  b.usingScript = false;
  b.trapAnimatorIndex = 2;
  step();
  auto* anim = crusher.getComponent<pf::Animator>();
  EXPECT_LT(anim->stateWeight("Obstacle22"), 0.5f) << "still before anyone steps on it";
  crowdOnThePad(3);
  step();
  EXPECT_FALSE(b.buttonEnabled);
  EXPECT_EQ(heard("ButtonTrigger"), 1);
  EXPECT_GT(anim->stateWeight("Obstacle22"), 0.5f);
  crowdOnThePad(2);  // more members later: nothing fires again
  step();
  EXPECT_EQ(heard("ButtonTrigger"), 1);
}

TEST_F(PressureButton, ScriptDrivenTrapElementsStartOnceEach) {
  pf::GameObject& spikes = place("Obstacles/StabbingSpikesTrap", {0, 0, 16}, "Spikes");
  pf::GameObject& saw = place("Obstacles/ManualSaw", {0, 0, 20}, "Saw");
  TriggerButton& b = button();
  b.trapElements = {spikes.getComponent<Obstacle_Trigger_Interface>(), saw.getComponent<Obstacle_Trigger_Interface>()};
  step();
  pf::TweenSystem& tweens = *pf::TweenSystem::of(scene);
  EXPECT_EQ(tweens.countFor(spikes.ref()) + tweens.countFor(saw.ref()), 0u);
  crowdOnThePad(4);
  step();
  EXPECT_EQ(tweens.countFor(spikes.ref()), 1u) << "one stab cycle, not one per member or step";
  EXPECT_EQ(tweens.countFor(saw.ref()), 1u);
  EXPECT_EQ(heard("ButtonTrigger"), 1);
}

TEST_F(PressureButton, MissingTrapsLogOnceAndStayStill) {
  struct Case {
    const char* name;
    bool script;
    int index;
    const char* fault;
  };
  for (const Case& c : {Case{"index past the children", false, 5, "trapAnimatorIndex 5 is past"},
                        Case{"no trap element", true, -1, "no trap element"},
                        Case{"parent without animation", false, -1, "parent has no animation controller"}}) {
    SCOPED_TRACE(c.name);
    pf::log::LogCapture logs;
    pf::GameObject& crusher = place("Obstacles/Crusher", {0, 0, 16}, "Crusher");
    TriggerButton& b = button();
    b.usingScript = c.script;
    b.trapAnimatorIndex = c.index;
    crowdOnThePad(2);
    step();
    EXPECT_EQ(logs.count(c.fault), 1u);
    EXPECT_FALSE(b.buttonEnabled) << "the button itself still clicks";
    EXPECT_LT(crusher.getComponent<pf::Animator>()->stateWeight("Obstacle22"), 0.5f);
    scene.destroy(crusher);
    scene.destroy(b.gameObject());
    step();
  }
}

}  // namespace

namespace {

struct SelfFiringTrap : CrowdScene {
  pf::GameObject& place(const char* path, glm::vec3 at) {
    pf::InstantiateOptions o;
    o.position = at;
    return *pf::instantiate(scene, path, o);
  }
};

// The jaws wait open (their own collider and the deadly one do not set each other off), snap
// on the first character and stay shut; the trigger is spent.
TEST_F(SelfFiringTrap, BearTrapSnapsOnceOnTheFirstCharacter) {
  pf::GameObject& trap = place("Obstacles/BearTrap", {0, 0, 12});
  step();
  step();
  auto* anim = trap.getComponent<pf::Animator>();
  auto* sensor = trap.getComponent<pf::Collider>();
  EXPECT_TRUE(sensor->enabled());
  EXPECT_EQ(anim->currentState(), "Idle");
  pf::GameObject& victim = character({0, 0, 12}, true);
  step();
  EXPECT_EQ(anim->currentState(), "BearTrapActive");
  EXPECT_FALSE(sensor->enabled());
  EXPECT_TRUE(status(victim).isDeath());
}

// Two markers: the ball drops to the first, then rolls along a one-point path to the second.
TEST_F(SelfFiringTrap, RollingBallGoesToItsFirstMarkerThenAlongThePath) {
  pf::GameObject& root = scene.createObject("Boulder");
  pf::GameObject& ball = scene.createObject("Ball", &root);
  ball.transform().setPosition({0, 8, 30});
  pf::GameObject& m0 = scene.createObject("M0", &root);
  m0.transform().setPosition({2, 1, 28});
  pf::GameObject& m1 = scene.createObject("M1", &root);
  m1.transform().setPosition({-3, 1, 14});
  pf::GameObject& sensor = scene.createObject("Sensor", &root);
  sensor.transform().setPosition({0, 0, 10});
  auto& box = sensor.addComponent<pf::BoxCollider>();
  box.size = {14, 2, 1};
  box.isTrigger = true;
  auto& rolling = sensor.addComponent<Obstacle_RollingBall>();
  rolling.theBall = ball.ref();
  rolling.tranPaths = {m0.ref(), m1.ref()};
  rolling.duration = 1.0f;
  step();
  EXPECT_EQ(ball.transform().position(), glm::vec3(0, 8, 30)) << "still until someone comes";
  character({0, 0, 10}, true);
  step();
  EXPECT_TRUE(rolling.triggered);
  // It passes through the first marker (within a frame's travel: the path takes over in the
  // frame the approach ends) and ends exactly on the second.
  float closest = 1e9f;
  for (int f = 0; f < 120; ++f) {
    runner.runFrames(1);
    closest = std::min(closest, glm::distance(ball.transform().position(), m0.transform().position()));
  }
  EXPECT_LT(closest, 0.3f);
  EXPECT_LT(glm::distance(ball.transform().position(), m1.transform().position()), 1e-3f);
  ASSERT_EQ(rolling.pos.size(), 1u);
  EXPECT_EQ(rolling.pos[0], m1.transform().position());
}

// The crates are knocked forward and up by the member that runs into them; the member dies.
TEST_F(SelfFiringTrap, FragileCratesAreKnockedAwayAndKillEvenABoostingMember) {
  pf::GameObject& crates = place("Obstacles/FragileCrates", {0, 0, 12});
  step();
  const glm::vec3 before = crates.transform().position();
  EXPECT_EQ(before, glm::vec3(0, 0, 12)) << "held still until hit";
  pf::GameObject& member = character({0, 0, 12}, true);
  status(member).invulnerable = true;
  step();
  EXPECT_TRUE(status(member).isDeath());
  runner.runFrames(20);
  const glm::vec3 after = crates.transform().position();
  EXPECT_GT(after.z, before.z + 0.1f) << "knocked forward";
}

}  // namespace
