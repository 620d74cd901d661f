/*
 * Drives an animator through clips and a controller written to scratch files, then checks its play
 * head, blended pose, state changes and delivered events. The fixture loads one controller onto
 * one model with a single arm, and the tests share its states and parameters. Time reaches the
 * animator in two ways: frames() runs the whole scene, so the animation system, time scale and
 * active flags count, while a direct advance() hands the animator an exact step. A component on
 * the same model records the events as they arrive. The last test needs no scene and checks how a
 * malformed controller is refused.
 */
#include "AnimTestSupport.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Records every animation event delivered to its object, with the event's integer.
struct Receiver : pf::Component {
  std::vector<std::string> got;
  std::vector<int> ints;
  // Returned from the handler; false makes the animator treat the event as having no receiver,
  // though it is still recorded here.
  bool handles = true;
  bool onAnimationEvent(const std::string& method) override {
    got.push_back(method);
    // The event's details can be read only while it is being delivered, so the integer has to be
    // taken here and not after the step.
    if (auto* a = gameObject().getComponent<pf::Animator>(); a && a->firingEvent())
      ints.push_back(a->firingEvent()->intParameter);
    return handles;
  }
};

// One key at time 0 holds the arm at the same angle for the whole clip, so any angle in between
// that a test sees comes from blending and not from clip time.
json holdClip(const std::string& name, float armX, float length = 1.0f, bool loop = true) {
  return {{"name", name}, {"length", length}, {"loop", loop},
          {"parts", {{"ArmL", {{"rotation", json::array({json::array({0, armX, 0, 0})})}}}}}};
}

// The clip is one second long, so seconds and normalized time are the same number, and the events
// sit at its quarters.
json eventClip(bool loop) {
  return {{"name", "Beat"}, {"length", 1.0}, {"loop", loop},
          {"events", json::array({{{"time", 0.25}, {"method", "A"}, {"int", 1}},
                                  {{"time", 0.5}, {"method", "B"}, {"int", 2}},
                                  {{"time", 0.75}, {"method", "C"}, {"int", 3}}})}};
}

struct Animators : ::testing::Test {
  animtest::ScratchAssets assets{"animator"};
  pf::Scene scene;
  pf::AnimationSystem system;
  // These references are initialised from the scene, and the arm from the model, so the
  // declaration order must stay as it is.
  pf::GameObject& model = scene.createObject("Model");
  pf::GameObject& arm = scene.createObject("ArmL", &model);
  Receiver& receiver = model.addComponent<Receiver>();
  pf::Animator* animator = nullptr;

  Animators() {
    scene.addSystem(&system);
    assets.write("Clips/Idle", holdClip("Idle", 0.0f));
    assets.write("Clips/Raise", holdClip("Raise", 100.0f));
    assets.write("Clips/Punch", holdClip("Punch", 50.0f, 0.5f, false));
    assets.write("Clips/BeatLoop", eventClip(true));
    assets.write("Clips/BeatOnce", eventClip(false));
    assets.write("Clips/StartMark",
                 json{{"length", 0.5}, {"loop", true}, {"events", json::array({{{"time", 0}, {"method", "Start"}}})}});
    // Punch is reached from any state with no fade and leaves by exit time alone, without a
    // condition. Raise has no way out of its own. Run and BeatLoop play the same clip, but only
    // Run is tied to the speed parameter.
    assets.write("Ctl", json{
        {"name", "Test"},
        {"parameters", json::array({{{"name", "speed"}, {"type", "float"}, {"default", 1}},
                                    {{"name", "hit"}, {"type", "trigger"}},
                                    {{"name", "up"}, {"type", "bool"}}})},
        {"defaultState", "Idle"},
        {"states", json::array({{{"name", "Idle"}, {"clip", "Clips/Idle"}},
                                {{"name", "Raise"}, {"clip", "Clips/Raise"}},
                                {{"name", "Punch"}, {"clip", "Clips/Punch"}},
                                {{"name", "Run"}, {"clip", "Clips/BeatLoop"}, {"speedParameter", "speed"}},
                                {{"name", "BeatLoop"}, {"clip", "Clips/BeatLoop"}},
                                {{"name", "BeatOnce"}, {"clip", "Clips/BeatOnce"}},
                                {{"name", "StartMark"}, {"clip", "Clips/StartMark"}}})},
        {"transitions", json::array({
            {{"from", "Any"}, {"to", "Punch"}, {"duration", 0},
             {"conditions", json::array({{{"parameter", "hit"}, {"mode", "if"}}})}},
            {{"from", "Punch"}, {"to", "Idle"}, {"exitTime", 1.0}, {"duration", 0}},
            {{"from", "Idle"}, {"to", "Raise"}, {"duration", 0.2},
             {"conditions", json::array({{{"parameter", "up"}, {"mode", "if"}}})}}})}});
    animator = &model.addComponent<pf::Animator>();
    animator->setController(assets.controller("Ctl"));
  }
  // At the default step, four frames make up the 0.2 s fade that most of the fade checks use.
  void frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) scene.frame(dt);
  }
};

TEST_F(Animators, CrossFadeBlendsWeightAndPoseOverItsDuration) {
  animator->crossFade("Raise", 0.2f);
  // Each frame adds 0.05 / 0.2 = 0.25 of weight; with Idle at 0 degrees and Raise at 100, the
  // arm's angle is simply 100 times the weight.
  const float expected[] = {0.25f, 0.5f, 0.75f};
  for (float w : expected) {
    frames(1);
    ASSERT_TRUE(animator->isInTransition());
    EXPECT_NEAR(animator->transitionWeight(), w, 1e-4f);
    EXPECT_NEAR(animator->stateWeight("Idle"), 1.0f - w, 1e-4f);
    EXPECT_NEAR(animator->sampledPart("ArmL")->rotation.x, 100.0f * w, 1e-3f);
    EXPECT_NEAR(arm.transform().localEulerAngles().x, 100.0f * w, 0.01f) << "the pose reaches the part";
  }
  // The fourth frame reaches 0.2 s, which ends the fade and makes Raise the current state.
  frames(1);
  EXPECT_FALSE(animator->isInTransition());
  EXPECT_EQ(animator->currentState(), "Raise");
  EXPECT_NEAR(animator->sampledPart("ArmL")->rotation.x, 100.0f, 1e-3f);
}

TEST_F(Animators, InterruptedCrossFadeStartsFromThePoseOnScreen) {
  animator->crossFade("Raise", 0.2f);
  frames(2);  // halfway: arm at 50
  animator->crossFade("Idle", 0.2f);
  // 50 * (1 - 0.25) = 37.5. Blending from Raise's own pose instead of the half-faded one would
  // give 75, a visible jump.
  frames(1);  // a quarter of the way from 50 back to 0
  EXPECT_NEAR(animator->sampledPart("ArmL")->rotation.x, 37.5f, 1e-3f);
}

TEST_F(Animators, TriggerIsConsumedByTheTransitionItFires) {
  animator->setTrigger("hit");
  EXPECT_TRUE(animator->getBool("hit"));
  frames(1);
  EXPECT_EQ(animator->currentState(), "Punch");
  EXPECT_FALSE(animator->getBool("hit")) << "a trigger fires one transition";
  // Twelve frames are 0.6 s, just past the 0.5 s clip, so the exit at normalized time 1 has been
  // taken.
  frames(12);  // the half-second punch ends and exits to Idle
  EXPECT_EQ(animator->currentState(), "Idle");
  frames(20);
  EXPECT_EQ(animator->currentState(), "Idle") << "the used trigger must not punch again";
  animator->setTrigger("hit");
  animator->resetTrigger("hit");
  frames(1);
  EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(Animators, BoolConditionTransitionsWithCrossFade) {
  animator->setBool("up", true);
  frames(1);
  EXPECT_EQ(animator->nextState(), "Raise");
  // Four more frames cover the 0.2 s fade whether or not the frame that started it counted towards
  // it.
  frames(4);
  EXPECT_EQ(animator->currentState(), "Raise");
}

// A state with nothing to take is not looked at again each frame, only after a parameter or
// the state changes; each change must still fire what it opens, on the next frame.
TEST_F(Animators, TransitionsAreLookedAtAgainAfterAChangeOfStateOrParameter) {
  struct Step {
    const char* what;
    std::function<void(pf::Animator&)> change;
    const char* nextState;  // the state being faded into after one frame ("" for none)
    const char* state;      // the state playing after that frame
  };
  // The steps build on each other: the state and the "up" parameter carry over from one to the
  // next, so their order matters. A fade shows the target as the next state first, while the
  // zero-length change to Punch shows no next state at all.
  const std::vector<Step> steps = {
      {"settled in Idle", [](pf::Animator&) {}, "", "Idle"},
      {"a parameter opens Idle's way out", [](pf::Animator& a) { a.setBool("up", true); }, "Raise", "Idle"},
      {"Raise has none; the open parameter stays", [](pf::Animator&) {}, "", "Raise"},
      {"a jump back into Idle, the parameter unchanged", [](pf::Animator& a) { a.play("Idle"); }, "Raise", "Idle"},
      {"a trigger set and cleared between frames", [](pf::Animator& a) {
         // The parameters end as they began, so looking at the transitions again must find nothing
         // to take.
         a.setTrigger("hit");
         a.resetTrigger("hit");
       }, "", "Raise"},
      {"a trigger", [](pf::Animator& a) { a.setTrigger("hit"); }, "", "Punch"},
  };
  for (const Step& step : steps) {
    // Ten frames are 0.5 s, longer than the 0.2 s fade into Raise.
    frames(10);  // long enough to settle (and to finish any fade)
    step.change(*animator);
    frames(1);
    EXPECT_EQ(animator->nextState(), step.nextState) << step.what;
    EXPECT_EQ(animator->currentState(), step.state) << step.what;
  }
}

struct EventCase {
  const char* state;
  std::vector<float> steps;
  std::vector<std::string> expected;
};

TEST_F(Animators, EventsFireOncePerPassOfThePlayHead) {
  // Steps are in seconds. For example, 2.6 s over the one-second loop passes two full rounds (six
  // events) and then 0.25 and 0.5 of the third, eight in total. StartMark's loop is 0.5 s, so 1.25
  // s passes its time 0 at 0, 0.5 and 1.0.
  const std::vector<EventCase> cases = {
      {"BeatLoop", {0.3f, 0.3f, 0.3f}, {"A", "B", "C"}},
      {"BeatLoop", {0.5f}, {"A", "B"}},  // an event exactly on the frame edge fires once
      {"BeatLoop", {0.5f, 0.5f, 0.5f}, {"A", "B", "C", "A", "B"}},
      {"BeatLoop", {2.6f}, {"A", "B", "C", "A", "B", "C", "A", "B"}},  // one long frame over several loops
      {"BeatOnce", {5.0f, 1.0f, 1.0f}, {"A", "B", "C"}},                 // a one-shot clip passes once
      {"BeatOnce", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {"A", "B", "C"}},
      {"StartMark", {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {"Start", "Start", "Start"}},  // time 0 of every loop
  };
  for (const auto& c : cases) {
    receiver.got.clear();
    // Playing a state that is already current must put the play head back to 0; otherwise the
    // second case would begin at 0.9 and miss B.
    animator->play(c.state);
    for (float dt : c.steps) animator->advance(dt);
    EXPECT_EQ(receiver.got, c.expected) << c.state << " after " << c.steps.size() << " steps";
  }
}

TEST_F(Animators, EventCarriesItsParametersToTheReceiver) {
  animator->play("BeatOnce");
  animator->advance(1.0f);
  EXPECT_EQ(receiver.ints, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(animator->firingEvent(), nullptr) << "only valid during the call";
}

TEST_F(Animators, UnhandledEventIsLoggedOncePerObjectAndMethod) {
  pf::log::LogCapture log;
  receiver.handles = false;
  animator->play("BeatLoop");
  // Three loops deliver three events each, nine calls, but only the first miss of each method is
  // logged.
  animator->advance(3.0f);
  EXPECT_EQ(receiver.got.size(), 9u) << "still delivered to every component";
  EXPECT_EQ(log.count("animation event 'A' on 'Model' has no receiver"), 1u);
  EXPECT_EQ(log.count("has no receiver"), 3u);
}

TEST_F(Animators, DisabledOrInactiveAnimatorNeitherAdvancesNorFires) {
  animator->play("BeatLoop");
  animator->setEnabled(false);
  frames(40);
  EXPECT_TRUE(receiver.got.empty());
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);

  animator->setEnabled(true);
  model.setActive(false);
  frames(40);
  EXPECT_TRUE(receiver.got.empty());

  model.setActive(true);
  // Only A, at 0.25 s, is passed. The four seconds spent disabled or inactive are not caught up,
  // or more events would arrive here.
  frames(6);  // 0.3 s
  EXPECT_EQ(receiver.got, (std::vector<std::string>{"A"}));
}

TEST_F(Animators, HandlerDisablingTheAnimatorStopsTheRestOfTheFrame) {
  // Both components must receive A for this to work: a true result from one does not keep the
  // event from the other.
  struct Stopper : pf::Component {
    bool onAnimationEvent(const std::string& m) override {
      if (m == "A") gameObject().getComponent<pf::Animator>()->setEnabled(false);
      return true;
    }
  };
  model.addComponent<Stopper>();
  animator->play("BeatOnce");
  // This single step spans A, B and C, so B and C were already due when the handler switched the
  // animator off.
  animator->advance(1.0f);
  EXPECT_EQ(receiver.got, (std::vector<std::string>{"A"}));
}

TEST_F(Animators, UnknownStateOrParameterIsLoggedOnceAndIgnored) {
  pf::log::LogCapture log;
  // Six requests for the missing state, through two different calls, must still leave a single log
  // line.
  for (int i = 0; i < 3; ++i) {
    animator->play("Nope");
    animator->crossFade("Nope", 0.1f);
    animator->setFloat("nope", 1.0f);
  }
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(log.count("no state named 'Nope'"), 1u);
  EXPECT_EQ(log.count("no parameter named 'nope'"), 1u);
  EXPECT_FLOAT_EQ(animator->getFloat("nope"), 0.0f);
  animator->setFloat("up", 1.0f);  // a bool used as a float: refused, not converted
  EXPECT_FALSE(animator->getBool("up"));
  EXPECT_EQ(log.count("wrong type used for parameter 'up'"), 1u);
}

TEST_F(Animators, SpeedParameterAndAnimatorSpeedScaleThePlayHead) {
  struct Case {
    float param, animatorSpeed, expectedNormalized;
  };
  // On a one-second clip the expected value is 0.25 * parameter * animator speed, for example 0.25
  // * 1.4 * 0.5 = 0.175. A parameter of 0 holds the play head still.
  for (Case c : {Case{1, 1, 0.25f}, Case{2, 1, 0.5f}, Case{0, 1, 0.0f}, Case{1.4f, 0.5f, 0.175f}}) {
    animator->speed = c.animatorSpeed;
    animator->setFloat("speed", c.param);
    animator->play("Run");
    animator->advance(0.25f);
    EXPECT_NEAR(animator->normalizedTime(), c.expectedNormalized, 1e-5f) << "speed " << c.param;
  }
  animator->speed = 1;
  animator->play("BeatLoop");  // no speed parameter: the float does not apply
  animator->setFloat("speed", 3.0f);
  // Were the parameter applied here, the play head would be at 0.75.
  animator->advance(0.25f);
  EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-5f);
}

TEST_F(Animators, UnscaledModeKeepsPlayingWhenGameTimeStops) {
  scene.time().timeScale = 0.0f;
  animator->play("BeatLoop");
  // Time has to pass through the scene here, because advance() takes its step as given and would
  // not show the time scale.
  frames(10);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
  animator->updateMode = pf::AnimatorUpdateMode::Unscaled;
  frames(10);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);
}

TEST(AnimatorAssets, MalformedControllerIsRefusedWithTheField) {
  animtest::ScratchAssets assets("animator_bad");
  pf::log::LogCapture log;
  assets.write("Bad", json{{"states", json::array({{{"name", "A"}}})},
                           {"transitions", json::array({{{"from", "A"}, {"to", "Missing"}}})}});
  EXPECT_EQ(assets.controller("Bad"), nullptr);
  EXPECT_TRUE(log.contains("transitions[0].to")) << "names the field";
  // The scratch folder cleared the animation cache when it was made, so the first request really
  // read the file. This second one must return null again without reporting the error twice.
  EXPECT_EQ(assets.controller("Bad"), nullptr);
  EXPECT_EQ(log.count("transitions[0].to"), 1u) << "the failure is cached";
}

}  // namespace
