// The UI particle renderer: one quad per live particle from the particle's place, size,
// rotation, colour and sheet frame; stepped on real time, so a paused game keeps its effects.
#include "game/ParticlesRenderer.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystemsUpdater.h"
#include "platform/render/UiLayout.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIRect.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

namespace {

constexpr float kEps = 1e-4f;

class ParticlesRendererTest : public ::testing::Test {
protected:
  ParticlesRendererTest() : runner({.screenWidth = 540, .screenHeight = 960}) {
    canvas = &scene().createObject("Canvas");
    canvas->addComponent<pf::UICanvas>();
    scene().addSystem(&updater);
  }
  ~ParticlesRendererTest() override { scene().removeSystem(&updater); }
  pf::Scene& scene() { return runner.scene(); }

  // A still emitter: particles are born at its origin, do not move, live 2 s, size 40.
  pf::GameObject& effect(pf::SimulationSpace space = pf::SimulationSpace::Local) {
    pf::GameObject& o = pf::addUIRect(*canvas, "Sparkles", {0.5f, 0.5f}, {0, 0}, {200, 200}).gameObject();
    auto& ps = o.addComponent<pf::ParticleSystem>();
    ps.edit().playOnAwake = false;
    ps.edit().rateOverTime = 0;
    ps.edit().shape = pf::EmitterShape::Box;
    ps.edit().boxSize = glm::vec3(0.0f);
    ps.edit().startSpeed = 0.0f;
    ps.edit().startLifetime = 2.0f;
    ps.edit().startSize = 40.0f;
    ps.edit().startColor = glm::vec4(1.0f, 0.5f, 0.0f, 1.0f);
    ps.edit().simulationSpace = space;
    ps.edit().maxParticles = 8;
    return o;
  }
  ParticlesRenderer& renderer(pf::GameObject& o) { return o.addComponent<ParticlesRenderer>(); }
  const pf::UiElement* meshElement() {
    pf::buildUiDrawList(scene(), list);
    for (const auto& e : list)
      if (e.kind == pf::UiElement::Kind::Mesh) return &e;
    return nullptr;
  }

  pf::HeadlessRunner runner;
  pf::ParticleSystemsUpdater updater;
  pf::GameObject* canvas = nullptr;
  pf::UiDrawList list;
};

}  // namespace


namespace {

TEST_F(ParticlesRendererTest, AnObjectWithoutAParticleSystemSwitchesTheRendererOff) {
  pf::log::LogCapture logs;
  pf::GameObject& o = pf::addUIRect(*canvas, "Empty", {0.5f, 0.5f}, {0, 0}, {100, 100}).gameObject();
  auto& r = o.addComponent<ParticlesRenderer>();
  EXPECT_FALSE(r.enabled());
  EXPECT_TRUE(logs.contains("no particle system"));
  runner.runFrames(3);
  EXPECT_EQ(meshElement(), nullptr);
}

// The system is stepped once per frame, by real time: at time scale 0 the particle still ages
// by exactly one frame per frame (not zero, and not twice through the particle updater).
TEST_F(ParticlesRendererTest, EffectsAgeOnRealTimeWhileTheGameIsPaused) {
  pf::GameObject& o = effect();
  renderer(o);
  auto* ps = o.getComponent<pf::ParticleSystem>();
  ps->emit(1);
  scene().time().timeScale = 0.0f;
  runner.runFrames(60);
  scene().time().timeScale = 1.0f;
  ASSERT_EQ(ps->particleCount(), 1u);
  EXPECT_NEAR(ps->particles()[0].remainingLifetime, 1.0f, 1e-3f);
}

// One quad per particle: corners p -/+ h, colour and texture coordinates in the fixed order.
TEST_F(ParticlesRendererTest, EachParticleIsOneQuadOfItsSizeColourAndRotation) {
  pf::GameObject& o = effect();
  auto& r = renderer(o);
  r.particleTexture = "UI/Confetti";
  ASSERT_TRUE(r.Initialize());
  EXPECT_EQ(r.uv(), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(r.mainTexture(), "UI/Confetti");
  auto* ps = o.getComponent<pf::ParticleSystem>();
  ps->emit(2);
  runner.runFrames(1);
  const pf::UiElement* e = meshElement();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->mesh.size(), 8u);
  EXPECT_EQ(e->sprite, "UI/Confetti");
  // Half size 20 canvas px = 10 screen px around the rect's pivot at (270, 480).
  const glm::vec2 expect[4] = {{260, 470}, {260, 490}, {280, 490}, {280, 470}};
  const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(e->mesh[i].position, expect[i], kEps))) << i;
    EXPECT_EQ(e->mesh[i].uv, uvs[i]) << i;
    EXPECT_EQ(e->mesh[i].color, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
  }

  // A particle turned 90 degrees: r = -pi/2, a = (0, -h), b = (h, 0).
  ps->clear();
  ps->edit().startRotation = 90.0f;
  ps->emit(1);
  runner.runFrames(1);
  e = meshElement();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->mesh.size(), 4u);
  const glm::vec2 turned[4] = {{260, 490}, {280, 490}, {280, 470}, {260, 470}};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(glm::all(glm::epsilonEqual(e->mesh[i].position, turned[i], 1e-3f))) << i;
}

// World-space particles stay where they were born and are drawn relative to the object; local
// ones move with it. Shape scaling divides positions by the canvas scale (0.5 here).
TEST_F(ParticlesRendererTest, PositionsComeIntoTheObjectsSpace) {
  struct Case {
    pf::SimulationSpace space;
    pf::ScalingMode scaling;
    glm::vec2 centre;  // screen pixels after the object moved by (30, 20)
  } cases[] = {
      {pf::SimulationSpace::World, pf::ScalingMode::Hierarchy, {270 - 15, 480 - 10}},
      {pf::SimulationSpace::Local, pf::ScalingMode::Hierarchy, {270, 480}},
      {pf::SimulationSpace::World, pf::ScalingMode::Shape, {270 - 30, 480 - 20}},
  };
  for (const Case& c : cases) {
    pf::GameObject& o = effect(c.space);
    o.transform().localPosition = {100, 50, 0};
    auto& r = renderer(o);
    auto* ps = o.getComponent<pf::ParticleSystem>();
    ps->emit(1);
    ps->edit().scalingMode = c.scaling;  // after Initialize, which sets hierarchy scaling
    o.transform().localPosition = {130, 70, 0};
    r.setVerticesDirty();
    const pf::UiElement* e = meshElement();
    ASSERT_NE(e, nullptr);
    const glm::vec2 centre = 0.5f * (e->mesh[0].position + e->mesh[2].position);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(centre, c.centre, 1e-3f)))
        << static_cast<int>(c.space) << " " << centre.x << "," << centre.y;
    scene().destroy(o);
    runner.runFrames(1);
  }
}

// A 4 x 2 sheet: halfway through its life a particle shows frame 4 in whole-sheet mode, and
// frame 2 of row 1 (6) in single-row mode.
TEST_F(ParticlesRendererTest, SheetFramesFollowTheParticlesLife) {
  struct Case {
    pf::TextureSheet::Mode mode;
    glm::vec4 uv;  // uMin, vMin, uMax, vMax
  } cases[] = {
      {pf::TextureSheet::Mode::WholeSheet, {0.0f, 0.5f, 0.25f, 1.0f}},
      {pf::TextureSheet::Mode::SingleRow, {0.5f, 0.5f, 0.75f, 1.0f}},
  };
  for (const Case& c : cases) {
    pf::GameObject& o = effect();
    auto* ps = o.getComponent<pf::ParticleSystem>();
    ps->edit().textureSheet = {.enabled = true, .tilesX = 4, .tilesY = 2, .mode = c.mode, .rowIndex = 1};
    auto& r = renderer(o);
    EXPECT_EQ(r.textureSheetAnimationFrames(), 8);
    ps->emit(1);
    ps->simulate(1.0f);  // half of the 2 s life
    r.setVerticesDirty();
    const pf::UiElement* e = meshElement();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mesh[0].uv, glm::vec2(c.uv.x, c.uv.y));
    EXPECT_EQ(e->mesh[2].uv, glm::vec2(c.uv.z, c.uv.w));
    scene().destroy(o);
    runner.runFrames(1);
  }
}

TEST_F(ParticlesRendererTest, AHiddenEffectDrawsNothing) {
  pf::GameObject& o = effect();
  renderer(o);
  o.getComponent<pf::ParticleSystem>()->emit(3);
  runner.runFrames(1);
  ASSERT_NE(meshElement(), nullptr);
  o.setActive(false);
  EXPECT_EQ(meshElement(), nullptr);
}

}  // namespace
