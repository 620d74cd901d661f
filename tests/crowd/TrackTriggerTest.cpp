// Pressure buttons on the real templates: members standing on the pad fire the trap once,
// through the trap's animation (found by trapAnimatorIndex) or its script-driven elements;
// a button whose trap is missing clicks, logs once and leaves everything still.
#include "CrowdSceneSupport.h"
#include "crowd/ObstacleTraps.h"
#include "crowd/TriggerButton.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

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
