// The shipped controllers must offer the state and event vocabulary the game code uses.
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Loads the shipped controllers from the source tree's assets and checks them against the names
// and timings the fights depend on. Tests go from a path to a controller, from a state name to an
// index, and from there to the clip's events. The last test instead plays the character model in a
// scene and watches a leg move. The animation cache is emptied before and after each test, so none
// starts with another's controllers.
struct ShippedAnimators : ::testing::Test {
  pf::Resources resources{std::string(STAMPEDE_SOURCE_DIR) + "/assets"};
  pf::log::LogCapture log;
  ShippedAnimators() { pf::clearAnimationCache(); }
  ~ShippedAnimators() override { pf::clearAnimationCache(); }

  // Uses EXPECT because ASSERT cannot return from a function with a result. A failed load is
  // reported and still comes back as null, so callers must check the pointer before using it.
  std::shared_ptr<const pf::AnimatorController> load(const std::string& path) {
    auto c = pf::loadAnimatorController(resources, path);
    EXPECT_NE(c, nullptr) << path << ": " << resources.lastError();
    return c;
  }
  // Returns the event names in the clip's own order, which the slow-motion check relies on. The
  // state must have a clip.
  static std::vector<std::string> methods(const pf::AnimatorState& s) {
    std::vector<std::string> out;
    for (auto& e : s.clip->events) out.push_back(e.method);
    return out;
  }
};

TEST_F(ShippedAnimators, EveryStateOfEveryControllerHasItsClip) {
  for (const char* path : {"Animators/Hero", "Animators/Ally", "Animators/Boss", "Animators/Enemy"}) {
    auto c = load(path);
    ASSERT_NE(c, nullptr);
    for (auto& s : c->states) EXPECT_NE(s.clip, nullptr) << path << " state " << s.name;
  }
  // The message part is evaluated only on failure, when there is at least one line, so front() is
  // never called on an empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(ShippedAnimators, CharacterControllersCarryTheFightingVocabulary) {
  for (const char* path : {"Animators/Hero", "Animators/Ally"}) {
    auto c = load(path);
    ASSERT_NE(c, nullptr);
    for (const char* state : {"Idle", "Run", "Run_New_Style", "Flip", "Dance", "ShowOff", "Attack1", "Attack2",
                              "Attack3", "Attack4", "LastHit1", "LastHit2", "LastHit3", "LastHit4", "Dance1",
                              "Dance2", "BonusHit"})
      EXPECT_GE(c->findState(state), 0) << path << " lacks " << state;
    // A missing name gives a negative index, which would turn into a huge one in the size_t cast
    // below, so the test stops here instead.
    ASSERT_GE(c->findParameter("speed"), 0);
    ASSERT_GE(c->findParameter("fight"), 0);
    EXPECT_EQ(c->parameters[static_cast<size_t>(c->findParameter("fight"))].type, pf::AnimatorParameterType::Bool);
    auto& run = c->states[static_cast<size_t>(c->findState("Run"))];
    // speedParameter holds an index into the controller's parameters, not a name.
    EXPECT_EQ(run.speedParameter, c->findParameter("speed")) << "the run follows the crowd's speed";

    for (int i = 1; i <= 4; ++i) {
      auto& attack = c->states[static_cast<size_t>(c->findState("Attack" + std::to_string(i)))];
      // Finds the first Hit of the clip; its time is what must stay under 0.5 s.
      auto hit = std::find_if(attack.clip->events.begin(), attack.clip->events.end(),
                              [](auto& e) { return e.method == "Hit"; });
      ASSERT_NE(hit, attack.clip->events.end()) << "Attack" << i;
      EXPECT_TRUE(hit->intParameter == 0 || hit->intParameter == 1);
      // The next punch may start 0.5 s after this one; the blow must have landed by then.
      EXPECT_LT(hit->timeSec, 0.5f) << "Attack" << i;

      auto& last = c->states[static_cast<size_t>(c->findState("LastHit" + std::to_string(i)))];
      // The names are kept in a local because both iterators below point into it.
      auto m = methods(last);
      auto slow = std::find(m.begin(), m.end(), "DoSlow"), lastHit = std::find(m.begin(), m.end(), "LastHit");
      ASSERT_NE(slow, m.end());
      ASSERT_NE(lastHit, m.end());
      // Both iterators belong to the same vector, so the smaller one is the event listed earlier.
      EXPECT_LT(slow, lastHit) << "slow motion begins before the final blow lands";
    }
    auto bonus = methods(c->states[static_cast<size_t>(c->findState("BonusHit"))]);
    EXPECT_NE(std::find(bonus.begin(), bonus.end(), "ExplosionChest"), bonus.end());
  }
}

TEST_F(ShippedAnimators, BossAttacksLandWithinTheirBeat) {
  auto c = load("Animators/Boss");
  ASSERT_NE(c, nullptr);
  for (const char* state : {"Idle", "Attack1", "Attack2", "Attack3", "Attack4", "Dance"})
    EXPECT_GE(c->findState(state), 0) << state;
  for (int i = 1; i <= 4; ++i) {
    auto& attack = c->states[static_cast<size_t>(c->findState("Attack" + std::to_string(i)))];
    // Exactly one event is allowed, which also makes front() valid below. The limit there is the
    // 0.7 s beat less the 0.1 s fade: 0.6 s.
    ASSERT_EQ(methods(attack), std::vector<std::string>{"Hit"});
    // A new attack starts every 0.7 s with a 0.1 s cross-fade.
    EXPECT_LT(attack.clip->events.front().timeSec, 0.6f);
  }
}

TEST_F(ShippedAnimators, EnemyCanIdleAndCharge) {
  auto c = load("Animators/Enemy");
  ASSERT_NE(c, nullptr);
  EXPECT_GE(c->findState("Idle"), 0);
  EXPECT_GE(c->findState("Run"), 0);
}

}  // namespace

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

namespace {

// The authored character model and the hero controller meet: a run swings the legs.
TEST_F(ShippedAnimators, CharacterModelRunsWithTheHeroController) {
  // Nothing here calls play, so the model can reach Run only through the controller's own reaction
  // to the speed parameter.
  pf::Scene scene;
  pf::AnimationSystem system;
  scene.addSystem(&system);
  pf::InstantiateOptions options;
  options.resources = &resources;
  pf::GameObject* model = pf::instantiate(scene, "Characters/CharacterModel", options);
  ASSERT_NE(model, nullptr);
  auto* animator = model->getComponent<pf::Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(animator->controller(), nullptr);
  pf::GameObject* leg = model->find("Hips/LegL");
  ASSERT_NE(leg, nullptr);

  animator->setFloat("speed", 1.4f);
  std::vector<float> swing;
  // 30 frames of 1/60 s cover half a second of running, and the leg's pitch is recorded after each
  // one.
  for (int i = 0; i < 30; ++i) {
    scene.frame(1.0f / 60.0f);
    swing.push_back(leg->transform().localEulerAngles().x);
  }
  EXPECT_EQ(animator->currentState(), "Run");
  auto [lo, hi] = std::minmax_element(swing.begin(), swing.end());
  // Compares the extremes rather than the first and last samples, since a swinging leg may end
  // near where it began.
  EXPECT_GT(*hi - *lo, 30.0f) << "the leg swings";
}

}  // namespace
