// Animators driven by the animation system share one sample per (controller, state, clip time)
// or per cross-fade, and the local poses made from it per bind set; an animator copies its
// pose out only when asked. Whatever they share, every part must end up exactly where an
// animator sampling on its own would put it, and every pose asked for must be its own.
#include "AnimTestSupport.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Runs two identical crowds side by side, one through the animation system and one by advancing
// each animator by hand, and demands equal poses after every frame. The fixture writes clips and
// controllers to a scratch folder and loads them; both crowds use the same loaded controllers and
// get the same orders. Keys are rows of time, x, y, z.
json keys(std::initializer_list<std::array<float, 4>> ks) {
  json a = json::array();
  for (auto& k : ks) a.push_back({k[0], k[1], k[2], k[3]});
  return a;
}

constexpr int kModels = 12;
constexpr const char* kParts[] = {"Body", "ArmL", "LegL"};

// One crowd of models: the same members, poses and orders in every copy.
float armBind(int model) { return model % 4 == 3 ? -25.0f : 10.0f; }

struct Crowd {
  // Owns the models; the animator pointers below refer to components inside it.
  pf::Scene scene;
  std::vector<pf::Animator*> animators;

  Crowd(const std::shared_ptr<const pf::AnimatorController>& a, const std::shared_ptr<const pf::AnimatorController>& b) {
    for (int k = 0; k < kModels; ++k) {
      auto& model = scene.createObject("Model" + std::to_string(k));
      scene.createObject("Body", &model).transform().localPosition = {0.0f, 1.0f, 0.0f};
      // Every fourth model is built with its arm turned otherwise: the same samples, another
      // bind set, in among the others.
      scene.createObject("ArmL", &model).transform().setLocalEulerAngles({0.0f, 0.0f, armBind(k)});
      scene.createObject("LegL", &model).transform().localScale = {1.0f, 2.0f, 1.0f};
      auto& anim = model.addComponent<pf::Animator>();
      anim.setController(k % 3 == 2 ? b : a);  // same state indices, other clips
      // Half the crowd in step, the rest spread over the loop; a few play faster.
      anim.play("Swing", k < 6 ? 0.0f : 0.13f * static_cast<float>(k));
      if (k % 5 == 4) anim.setFloat("speed", 1.5f);
      animators.push_back(&anim);
    }
  }
  const pf::Transform& part(int model, const char* name) {
    return animators[static_cast<size_t>(model)]->gameObject().find(name)->transform();
  }
};

struct SharedSamples : ::testing::Test {
  animtest::ScratchAssets assets{"shared_samples"};
  std::shared_ptr<const pf::AnimatorController> a, b;

  SharedSamples() {
    // The first and last keys of each part agree, so the 0.6 s loop closes without a jump.
    json swingParts = {{"ArmL", {{"rotation", keys({{0, 30, 10, -5}, {0.3f, -40, 20, 15}, {0.6f, 30, 10, -5}})}}},
                       {"Body", {{"position", keys({{0, 0, 0, 0}, {0.15f, 0, 0.05f, 0.01f}, {0.6f, 0, 0, 0}})}}},
                       {"LegL", {{"scale", keys({{0, 1, 1, 1}, {0.3f, 1.2f, 0.9f, 1}, {0.6f, 1, 1, 1}})}}}};
    assets.write("Clips/Swing", json{{"length", 0.6}, {"loop", true}, {"parts", swingParts}});
    // Wave turns Body instead of moving it and leaves LegL alone, so a fade from Swing has parts
    // and channels that only one side animates.
    assets.write("Clips/Wave", json{{"length", 1.0}, {"loop", true},
                                    {"parts", {{"ArmL", {{"rotation", keys({{0, 0, 0, 0}, {0.5f, 0, 90, 20}, {1, 0, 0, 0}})}}},
                                               {"Body", {{"rotation", keys({{0, 5, 0, 0}, {1, -5, 0, 0}})}}}}}});
    // The one clip that does not loop: after 0.3 s it has to stay at its last key.
    assets.write("Clips/Hold", json{{"length", 0.3}, {"loop", false},
                                    {"parts", {{"ArmL", {{"rotation", keys({{0, 10, 0, 0}, {0.3f, 60, 5, 0}})}}}}}});
    // Builds the same states, parameters and transitions for either crowd half; only the clip
    // behind Swing differs. In CtlB both Swing and Wave play Clips/Wave.
    auto controller = [](const char* swingClip) {
      return json{
          {"parameters", json::array({{{"name", "speed"}, {"type", "float"}, {"default", 1}},
                                      {{"name", "wave"}, {"type", "bool"}},
                                      {{"name", "hold"}, {"type", "bool"}}})},
          {"states", json::array({{{"name", "Swing"}, {"clip", swingClip}, {"speedParameter", "speed"}},
                                  {{"name", "Wave"}, {"clip", "Clips/Wave"}},
                                  {{"name", "Hold"}, {"clip", "Clips/Hold"}}})},
          {"transitions",
           json::array({{{"from", "Swing"}, {"to", "Wave"}, {"duration", 0.2},
                         {"conditions", json::array({{{"parameter", "wave"}, {"mode", "if"}}})}},
                        {{"from", "Any"}, {"to", "Hold"}, {"duration", 0.1},
                         {"conditions", json::array({{{"parameter", "hold"}, {"mode", "if"}}})}}})}};
    };
    // The files must be on disk before the two loads below read them.
    assets.write("CtlA", controller("Clips/Swing"));
    assets.write("CtlB", controller("Clips/Wave"));
    a = assets.controller("CtlA");
    b = assets.controller("CtlB");
  }
};

TEST_F(SharedSamples, EveryPartMatchesAnAnimatorSamplingAlone) {
  Crowd shared(a, b), alone(a, b);
  pf::AnimationSystem system;
  shared.scene.addSystem(&system);
  constexpr float dt = 0.02f;
  for (int frame = 0; frame < 60; ++frame) {
    // Cross-fades (some interrupted, from inside the pass and from outside it, into the
    // same state started on the same frame), a held one-shot, and a model switched to the
    // other controller's clips mid-run, on a few members at a time.
    for (Crowd* c : {&shared, &alone}) {
      if (frame == 10)
        for (int k : {0, 1, 3, 7}) c->animators[static_cast<size_t>(k)]->setBool("wave", true);
      if (frame == 13) c->animators[3]->crossFade("Swing", 0.15f);
      if (frame == 15) c->animators[1]->setBool("hold", true);
      if (frame == 20) c->animators[7]->crossFade("Swing", 0.1f);
      if (frame == 30) {
        c->animators[4]->setController(b);
        c->animators[4]->play("Swing", 0.25f);
      }
    }
    shared.scene.frame(dt);
    for (pf::Animator* anim : alone.animators) anim->advance(dt);

    for (int k = 0; k < kModels; ++k) {
      for (const char* name : kParts) {
        const pf::Transform& s = shared.part(k, name);
        const pf::Transform& f = alone.part(k, name);
        ASSERT_EQ(s.localPosition, f.localPosition) << "frame " << frame << " model " << k << " " << name;
        ASSERT_EQ(s.localRotation, f.localRotation) << "frame " << frame << " model " << k << " " << name;
        ASSERT_EQ(s.localScale, f.localScale) << "frame " << frame << " model " << k << " " << name;
      }
      // The remembered rotation is the conversion of this frame's angles, not an older one.
      // Asked on some frames only: asking makes the animator copy its pose out, and the
      // fades between must work without that.
      if (frame % 7 != 0) continue;
      auto arm = shared.animators[static_cast<size_t>(k)]->sampledPart("ArmL");
      ASSERT_TRUE(arm.has_value());
      const glm::quat bind = pf::Transform::fromEulerDegrees({0.0f, 0.0f, armBind(k)});
      ASSERT_EQ(shared.part(k, "ArmL").localRotation, bind * pf::Transform::fromEulerDegrees(arm->rotation))
          << "frame " << frame << " model " << k;
    }
  }
  EXPECT_EQ(shared.animators[1]->currentState(), "Hold");
  EXPECT_EQ(shared.animators[4]->controller(), b.get());
  EXPECT_EQ(shared.animators[2]->currentState(), "Swing") << "the other controller's crowd kept its state";
}

// The rotation a pose's angles give is the transform's own conversion to the bit, the rest
// pose's zero angles (answered without converting) and negative zeros included.
TEST(PartRotation, IsTheTransformsConversionToTheBit) {
  const glm::vec3 cases[] = {{0.0f, 0.0f, 0.0f},   {-0.0f, 0.0f, 0.0f},  {0.0f, -0.0f, 0.0f},
                             {0.0f, 0.0f, -0.0f},  {-0.0f, -0.0f, -0.0f}, {30.0f, 0.0f, 0.0f},
                             {0.0f, 0.0f, 1e-30f}, {-40.0f, 20.0f, 15.0f}, {360.0f, 0.0f, 0.0f}};
  for (const glm::vec3& d : cases) {
    const glm::quat a = pf::partRotation(d), b = pf::Transform::fromEulerDegrees(d);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i]))
          << d.x << " " << d.y << " " << d.z << " component " << i;
  }
}

// A part destroyed mid-run is left alone from then on, even when a new object takes its
// place (its slot, and often its memory); the model's other parts and the other models go on.
TEST_F(SharedSamples, APartDestroyedMidRunIsLeftAlone) {
  Crowd shared(a, b), alone(a, b);
  pf::AnimationSystem system;
  shared.scene.addSystem(&system);
  for (int frame = 0; frame < 20; ++frame) {
    if (frame == 5)
      for (Crowd* c : {&shared, &alone}) c->scene.destroy(*c->animators[2]->gameObject().find("ArmL"));
    shared.scene.frame(0.02f);
    alone.scene.frame(0.0f);  // removes the destroyed part
    for (pf::Animator* anim : alone.animators) anim->advance(0.02f);
    if (frame == 5) {
      for (Crowd* c : {&shared, &alone}) {
        ASSERT_EQ(c->animators[2]->gameObject().find("ArmL"), nullptr);
        // In the freed part's place, under the model like it.
        c->scene.createObject("Newcomer", &c->animators[2]->gameObject());
      }
    }
    for (int k = 0; k < kModels; ++k) {
      for (const char* name : kParts) {
        const pf::GameObject* s = shared.animators[static_cast<size_t>(k)]->gameObject().find(name);
        const pf::GameObject* f = alone.animators[static_cast<size_t>(k)]->gameObject().find(name);
        ASSERT_EQ(s == nullptr, f == nullptr);
        if (!s) continue;
        ASSERT_EQ(s->transform().localRotation, f->transform().localRotation) << "frame " << frame << " " << name;
        ASSERT_EQ(s->transform().localPosition, f->transform().localPosition) << "frame " << frame << " " << name;
      }
    }
  }
  for (Crowd* c : {&shared, &alone}) {
    const pf::Transform& newcomer = c->animators[2]->gameObject().find("Newcomer")->transform();
    EXPECT_EQ(newcomer.localPosition, glm::vec3(0.0f));
    EXPECT_EQ(newcomer.localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(newcomer.localScale, glm::vec3(1.0f));
  }
}

// The pose an animator reports is the one it last showed, even when the pass shared it and
// the game has since jumped to another state (the copy is made on request, from what was
// shown, not from the play head).
TEST_F(SharedSamples, ReportedPoseIsTheLastShownAfterAJump) {
  Crowd shared(a, b), alone(a, b);
  pf::AnimationSystem system;
  shared.scene.addSystem(&system);
  for (int frame = 0; frame < 7; ++frame) {
    shared.scene.frame(0.02f);
    for (pf::Animator* anim : alone.animators) anim->advance(0.02f);
  }
  for (Crowd* c : {&shared, &alone}) c->animators[0]->play("Hold", 0.5f);
  const auto& reported = shared.animators[0]->sampledPose();
  const auto& own = alone.animators[0]->sampledPose();
  ASSERT_EQ(reported.size(), own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(reported[i].position, own[i].position) << i;
    EXPECT_EQ(reported[i].rotation, own[i].rotation) << i;
    EXPECT_EQ(reported[i].scale, own[i].scale) << i;
  }
  // Still Swing's pose: ArmL's angles are not Hold's (10 degrees at its start and more after).
  EXPECT_NE(shared.animators[0]->sampledPart("ArmL")->rotation.x, 10.0f);
  shared.scene.frame(0.02f);
  alone.animators[0]->advance(0.02f);
  EXPECT_EQ(shared.animators[0]->sampledPart("ArmL")->rotation, alone.animators[0]->sampledPart("ArmL")->rotation);
  EXPECT_EQ(shared.part(0, "ArmL").localRotation, alone.part(0, "ArmL").localRotation);
}

}  // namespace
