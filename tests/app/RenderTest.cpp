// Renders real frames without a display (SDL's offscreen driver gives an EGL context on Mesa)
// and checks simple facts of the picture.
#include "app/DemoScene.h"
#include "crowd/AlliesController.h"
#include "game/GameScene.h"
#include "game/level/LevelController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "platform/camera/Camera.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Text3D.h"
#include "platform/sdl/SdlInput.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIRect.h"
#include "platform/sdl/WindowRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace {

constexpr int kW = 270, kH = 480;

struct Rgb {
  int r, g, b;
};

Rgb pixel(const pf::PixelBuffer& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

int to8(float c) { return static_cast<int>(c * 255.0f + 0.5f); }

class RenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    runner = std::make_unique<pf::WindowRunner>();
    pf::WindowRunnerDef def;
    // One sprite exists: a 2x2 green picture.
    def.renderer.loadSprite = [](const std::string& path, pf::PixelBuffer& out) {
      if (path != "UI/Green") return false;
      out.width = out.height = 2;
      out.rgba.assign(16, 0);
      for (int i = 0; i < 4; ++i) out.rgba[i * 4 + 1] = out.rgba[i * 4 + 3] = 255;
      return true;
    };
    def.window.width = kW;
    def.window.height = kH;
    def.window.hidden = true;
    def.window.vsync = false;
    def.fixedStepSec = 1.0f / 60.0f;
    if (!runner->open(def))
      GTEST_SKIP() << "no offscreen OpenGL ES 3 context here: " << runner->lastError();
  }

  pf::PixelBuffer renderFrames(int n) {
    runner->run(n);
    pf::PixelBuffer img;
    EXPECT_TRUE(runner->readFrame(img));
    return img;
  }

  // Pixels in the rectangle whose colour is within `tol` of the given one.
  static int countNear(const pf::PixelBuffer& img, int x0, int y0, int x1, int y1, Rgb want, int tol) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb p = pixel(img, x, y);
        if (std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol) ++n;
      }
    return n;
  }

  // Pixels that read as the crowd's blue, lit or in shade: far more blue than red, and
  // greener than the sky's blue is not (the sky has g/b about 0.65, the crowd about 0.47).
  static int countCrowdBlue(const pf::PixelBuffer& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb p = pixel(img, x, y);
        if (p.b > 100 && p.r * 3 < p.b && p.g * 10 < p.b * 6) ++n;
      }
    return n;
  }

  std::unique_ptr<pf::WindowRunner> runner;
};

TEST_F(RenderTest, DemoSceneShowsSkyOnTopAndTheCrowdInTheLowerMiddle) {
  app::buildDemoScene(runner->scene(), {.members = 40, .modules = 10, .seed = 1});
  const pf::PixelBuffer img = renderFrames(3);
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);

  // Not blank: many distinct colours.
  std::vector<bool> seen(1 << 15, false);
  int distinct = 0;
  for (int y = 0; y < kH; y += 2)
    for (int x = 0; x < kW; x += 2) {
      Rgb p = pixel(img, x, y);
      int key = (p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3);
      if (!seen[key]) seen[key] = true, ++distinct;
    }
  EXPECT_GT(distinct, 50);

  // The top row is the sky colour.
  const Rgb sky{to8(app::kDemoSkyTop.r), to8(app::kDemoSkyTop.g), to8(app::kDemoSkyTop.b)};
  EXPECT_GT(countNear(img, 0, 0, kW, 2, sky, 12), kW * 2 * 9 / 10);

  // The crowd: lower middle of the view, not in its top third, not at the sides.
  const int lowerMiddle = countCrowdBlue(img, kW / 4, kH / 2, kW * 3 / 4, kH * 3 / 4);
  EXPECT_GT(lowerMiddle, 1000);
  EXPECT_EQ(countCrowdBlue(img, 0, 0, kW, kH / 3), 0);
}

TEST_F(RenderTest, RecolouringTheSharedCrowdMaterialShowsNextFrame) {
  app::buildDemoScene(runner->scene(), {.members = 40, .modules = 3, .seed = 1});
  ASSERT_GT(countCrowdBlue(renderFrames(1), kW / 4, kH / 2, kW * 3 / 4, kH * 3 / 4), 1000);
  pf::MaterialLibrary::global().get("DemoCrowd").color = {1.0f, 0.1f, 0.6f, 1.0f};
  const pf::PixelBuffer img = renderFrames(1);
  EXPECT_EQ(countCrowdBlue(img, 0, 0, kW, kH), 0);
  int pink = 0;
  for (int y = kH / 2; y < kH * 3 / 4; ++y)
    for (int x = kW / 4; x < kW * 3 / 4; ++x) {
      Rgb p = pixel(img, x, y);
      pink += p.r > 150 && p.b > p.g + 40 && p.r > p.g * 2;
    }
  EXPECT_GT(pink, 1000);
  pf::MaterialLibrary::global().get("DemoCrowd").color = app::kDemoCrowdColor;
}

// A caster whose body is hidden leaves only its blob: the ground under it is darker than the
// ground beside it, and the blob's edge is soft (between the two).
TEST_F(RenderTest, ShadowBlobDarkensTheGroundUnderACharacter) {
  pf::Scene& scene = runner->scene();
  scene.createObject("Sun").addComponent<pf::DirectionalLight>();
  pf::Material& grey = pf::MaterialLibrary::global().get("TestGround");
  grey.color = {0.8f, 0.8f, 0.8f, 1.0f};
  auto& ground = scene.createObject("Ground").addComponent<pf::MeshRenderer>();
  ground.mesh = pf::MeshKind::Plane;
  ground.size = {40, 0, 60};
  ground.material = &grey;
  auto& caster = scene.createObject("Caster").addComponent<pf::MeshRenderer>();
  caster.castShadow = true;
  caster.shadowRadius = 2.0f;
  caster.visible = true;
  caster.size = glm::vec3(0.01f);  // a speck: the blob is what shows
  runner->setCameraProvider([](const pf::Scene&, int w, int h) {
    return pf::CameraView::perspective({0, 10, -8}, 50, 0, 60, static_cast<float>(w) / h);
  });
  const pf::PixelBuffer img = renderFrames(1);

  // Find the origin on screen by projecting it with the same camera.
  const pf::CameraView cam = pf::CameraView::perspective({0, 10, -8}, 50, 0, 60, static_cast<float>(kW) / kH);
  auto screen = [&](glm::vec3 p) {
    glm::vec4 c = cam.projection * cam.view * glm::vec4(p, 1);
    return glm::ivec2(static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kW),
                      static_cast<int>((0.5f - c.y / c.w * 0.5f) * kH));
  };
  const glm::ivec2 centre = screen({0.3f, 0, 0.3f});
  const glm::ivec2 edge = screen({1.4f, 0, 0});
  const glm::ivec2 away = screen({6, 0, 0});
  const int under = pixel(img, centre.x, centre.y).g;
  const int soft = pixel(img, edge.x, edge.y).g;
  const int lit = pixel(img, away.x, away.y).g;
  EXPECT_LT(under, lit - 30);
  EXPECT_GT(soft, under);
  EXPECT_LT(soft, lit);
}

TEST_F(RenderTest, WorldTextLiesOnTheGroundAndHidesBehindWhatStandsInFront) {
  pf::Scene& scene = runner->scene();
  scene.createObject("Sun").addComponent<pf::DirectionalLight>();
  pf::Material& grey = pf::MaterialLibrary::global().get("TestGround");
  grey.color = {0.8f, 0.8f, 0.8f, 1.0f};
  auto& ground = scene.createObject("Ground").addComponent<pf::MeshRenderer>();
  ground.mesh = pf::MeshKind::Plane;
  ground.size = {40, 0, 60};
  ground.material = &grey;
  pf::GameObject& label = scene.createObject("Label");
  label.transform().setPosition({0.0f, 0.02f, 0.0f});
  label.transform().setEulerAngles({90.0f, 0.0f, 0.0f});  // flat, as on a score plane
  auto& text = label.addComponent<pf::Text3D>();
  text.text = "888";
  text.size = 3.0f;
  text.color = {1.0f, 0.0f, 0.0f, 1.0f};
  runner->setCameraProvider([](const pf::Scene&, int w, int h) {
    return pf::CameraView::perspective({0, 10, -8}, 50, 0, 60, static_cast<float>(w) / h);
  });
  const pf::PixelBuffer open = renderFrames(1);
  const int red = countNear(open, 0, 0, kW, kH, {255, 0, 0}, 90);
  EXPECT_GT(red, 200) << "the number shows on the ground";

  // A wall between the camera and the number hides it.
  auto& wall = scene.createObject("Wall").addComponent<pf::MeshRenderer>();
  wall.size = {12, 8, 0.5f};
  wall.transform().setPosition({0, 4, -3});
  wall.material = &grey;
  const pf::PixelBuffer hidden = renderFrames(1);
  EXPECT_LT(countNear(hidden, 0, 0, kW, kH, {255, 0, 0}, 90), red / 20);
}

// The game's own scene (level 10's generated track laid, the HUD, the game's camera) drawn
// with 50, then 1,000 of the game's characters in the crowd: the crowd is instanced, so the
// draw calls stay where they were and only the instances grow, by every renderer of every
// character that joined.
TEST_F(RenderTest, DrawCallsDoNotGrowWithTheGamesCrowd) {
  struct Services {  // given back however the test ends
    pf::MemoryStore store;
    pf::NullAudioBackend audio;
    Services() {
      pf::setStore(&store);
      pf::setAudioBackend(&audio);
    }
    ~Services() {
      pf::setAudioBackend(nullptr);
      pf::setStore(nullptr);
    }
  } services;
  GameRes::Level(10);
  std::unique_ptr<GameSceneParts> game = buildGameScene(runner->scene());
  renderFrames(1);  // the level is laid, the crowd reset to its main character
  ASSERT_NE(game->level, nullptr);
  ASSERT_GE(game->level->placedModules.size(), 4u);

  gatherIntoCrowd(*game, 49);
  renderFrames(1);
  const pf::RenderStats small = runner->renderer().stats();
  ASSERT_EQ(game->crowd->memberCount(), 50u);
  gatherIntoCrowd(*game, 950);
  renderFrames(1);
  const pf::RenderStats large = runner->renderer().stats();
  ASSERT_EQ(game->crowd->memberCount(), 1000u);

  // What one gathered character draws: its visible mesh renderers, and of those the distinct
  // round meshes (which come in levels of detail).
  int perCharacter = 0;
  std::set<std::pair<pf::MeshKind, const pf::Material*>> roundKeys;
  for (const pf::MeshRenderer* m : game->crowd->gameObject().child(1)->getComponentsInChildren<pf::MeshRenderer>()) {
    if (!m->visible || m->shadowOnly) continue;  // shadows are blobs, not instances
    ++perCharacter;
    if (pf::hasMeshLods(m->mesh)) roundKeys.insert({m->mesh, m->material});
  }
  ASSERT_GT(perCharacter, 0);

  // Everything but the mesh batches is the same; the crowd's parts add at most their coarser
  // levels (a longer crowd reaches further from the camera), never a call per member.
  EXPECT_EQ(large.drawCalls - large.sceneDrawCalls, small.drawCalls - small.sceneDrawCalls);
  EXPECT_LE(large.sceneDrawCalls,
            small.sceneDrawCalls + (pf::kMeshLodCount - 1) * static_cast<int>(roundKeys.size()));
  // Members on screen add their parts; those the crowd puts behind or below the camera none.
  EXPECT_GT(large.instances - small.instances, 100 * perCharacter);
  EXPECT_LT(large.instances - small.instances, 950 * perCharacter);
  // The 3D scene (track, scenery, crowd) stays a few dozen batches; the HUD adds its own.
  EXPECT_LE(large.sceneDrawCalls, 60);
}

TEST_F(RenderTest, FrameTimeOverlayDrawsWhiteTextNearTheBottomLeft) {
  app::buildDemoScene(runner->scene(), {.members = 10, .modules = 3, .seed = 1, .hud = false});
  const Rgb white{255, 255, 255};
  const pf::PixelBuffer before = renderFrames(1);
  // The overlay band starts 50 px above the bottom edge.
  const int base = countNear(before, 0, kH - 50, kW / 2, kH, white, 20);
  runner->renderer().overlayText = "16.7 ms (60 FPS)";
  runner->renderer().beginFrame(kW, kH);
  runner->renderer().drawUI(runner->scene());
  runner->renderer().endFrame();
  pf::PixelBuffer img;
  ASSERT_TRUE(runner->readFrame(img));
  EXPECT_GT(countNear(img, 0, kH - 50, kW / 2, kH, white, 20), base + 40);
  EXPECT_EQ(countNear(img, 0, 0, kW, kH / 2, white, 0), 0);
}

// World effects are camera-facing quads drawn in one call, tinted by the particle colour.
TEST_F(RenderTest, ParticlesDrawAsCameraFacingQuads) {
  pf::Scene& scene = runner->scene();
  pf::GameObject& fx = scene.createObject("Burst");
  fx.transform().localPosition = {0, 4, 0};
  auto& ps = fx.addComponent<pf::ParticleSystem>();
  ps.edit().playOnAwake = false;
  ps.edit().rateOverTime = 0;
  ps.edit().startSpeed = 0.0f;
  ps.edit().startLifetime = 10.0f;
  ps.edit().startSize = 1.5f;
  ps.edit().radius = 1.0f;
  ps.edit().startColor = glm::vec4(1, 0, 0, 1);
  ps.emit(40);
  ASSERT_EQ(ps.particleCount(), 40u);
  const pf::PixelBuffer img = renderFrames(1);
  EXPECT_EQ(runner->renderer().stats().particles, 40);
  int red = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgb p = pixel(img, x, y);
      red += p.r > 200 && p.g < 60 && p.b < 60;
    }
  EXPECT_GT(red, 500);
}

// With a pf::Camera in the scene the picture is taken from it: turned to look straight up,
// the crowd leaves the picture and the sky fills it.
TEST_F(RenderTest, SceneCameraIsUsedWhenPresent) {
  app::buildDemoScene(runner->scene(), {.members = 40, .modules = 3, .seed = 1});
  pf::GameObject& camObj = runner->scene().createObject("Main Camera");
  camObj.addComponent<pf::Camera>();
  camObj.transform().localPosition = {0, 10, -16};
  camObj.transform().setLocalEulerAngles({25, 0, 0});
  EXPECT_GT(countCrowdBlue(renderFrames(1), kW / 4, kH / 2, kW * 3 / 4, kH * 3 / 4), 1000);
  camObj.transform().setLocalEulerAngles({-90, 0, 0});
  const pf::PixelBuffer img = renderFrames(1);
  EXPECT_EQ(countCrowdBlue(img, 0, 0, kW, kH), 0);
  const Rgb sky{to8(app::kDemoSkyTop.r), to8(app::kDemoSkyTop.g), to8(app::kDemoSkyTop.b)};
  EXPECT_GT(countNear(img, 0, 0, kW, kH, sky, 12), kW * kH * 9 / 10);
}

// A bar image across the screen filled to one half: the left half shows the sprite, the right
// half the scene behind; a sprite that cannot be loaded still draws as its tinted rectangle.
TEST_F(RenderTest, ImagesDrawTheirSpriteCutToTheFillAmount) {
  pf::Scene& scene = runner->scene();
  pf::GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<pf::UICanvas>();
  auto addBar = [&](const char* name, float y, const char* sprite, float fill) {
    pf::GameObject& o = scene.createObject(name, &canvas);
    auto& r = o.addComponent<pf::UIRect>();
    r.anchorMin = {0, 0.5f};
    r.anchorMax = {1, 0.5f};
    r.anchoredPosition = {0, y};
    r.sizeDelta = {0, 100};
    auto& img = o.addComponent<pf::UIImage>();
    img.sprite = sprite;
    img.setFillAmount(fill);
    if (std::string(sprite).empty() || std::string(sprite) == "UI/Missing") img.color = {0, 0, 1, 1};
  };
  addBar("Progress", 200, "UI/Green", 0.5f);
  addBar("Broken", -200, "UI/Missing", 1.0f);
  const pf::PixelBuffer img = renderFrames(1);
  // Canvas 1080x1920 on 270x480: y = +200 canvas px is 50 px above the middle (row 190 from the top).
  const Rgb left = pixel(img, kW / 4, kH / 2 - 50);
  const Rgb right = pixel(img, kW * 3 / 4, kH / 2 - 50);
  EXPECT_EQ(left.g, 255);
  EXPECT_EQ(left.r, 0);
  EXPECT_NE(right.g, 255);
  const Rgb broken = pixel(img, kW / 2, kH / 2 + 50);
  EXPECT_EQ(broken.b, 255);
  EXPECT_EQ(broken.g, 0);
}

// Canvas pixels of the 1080x1920 layout are quarter pixels on the 270x480 test window.
class RenderUiTest : public RenderTest {
protected:
  pf::GameObject& canvasWithBackdrop() {
    pf::GameObject& canvas = runner->scene().createObject("Canvas");
    canvas.addComponent<pf::UICanvas>();
    pf::GameObject& back = pf::addUIRect(canvas, "Back", {0.5f, 0.5f}, {0, 0}, {0, 0}).gameObject();
    back.getComponent<pf::UIRect>()->stretch();
    back.addComponent<pf::UIImage>().color = {0, 0, 0, 1};
    return canvas;
  }
  static int bright(const pf::PixelBuffer& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pixel(img, x, y).r > 128) ++n;
    return n;
  }
};

// A long label in a narrow box: shrunk, it stays inside; left at its size, it spills out (so
// the check can see the fault it guards against).
TEST_F(RenderUiTest, TextShrinksToFitItsBox) {
  pf::GameObject& canvas = canvasWithBackdrop();
  // A 400x120 canvas-pixel box: screen x 85..185, y 225..255 from the top.
  pf::GameObject& o = pf::addUIRect(canvas, "Label", {0.5f, 0.5f}, {0, 0}, {400, 120}).gameObject();
  auto& text = o.addComponent<pf::UIText>();
  text.text = "MANTÉN PARA CORRER";
  text.fontSize = 100;
  pf::PixelBuffer img = renderFrames(1);
  EXPECT_GT(bright(img, 85, 200, 185, 280), 50);
  EXPECT_EQ(bright(img, 0, 0, 84, kH) + bright(img, 186, 0, kW, kH), 0);
  text.shrinkToFit = false;
  img = renderFrames(1);
  EXPECT_GT(bright(img, 0, 0, 84, kH) + bright(img, 186, 0, kW, kH), 50);
}

// A mask cuts what lies below it to its own rectangle on screen.
TEST_F(RenderUiTest, MasksCutChildrenToTheirRectangle) {
  pf::GameObject& canvas = canvasWithBackdrop();
  // Mask: 400x400 canvas px = screen 85..185 x 190..290 (from the top).
  pf::GameObject& mask = pf::addUIRect(canvas, "Scroll", {0.5f, 0.5f}, {0, 0}, {400, 400}).gameObject();
  mask.addComponent<pf::UIMask>().showMaskGraphic = false;
  mask.addComponent<pf::UIImage>();
  pf::GameObject& page = pf::addUIRect(mask, "Page", {0.5f, 0.5f}, {200, 0}, {800, 800}).gameObject();
  page.addComponent<pf::UIImage>().color = {1, 1, 1, 1};
  const pf::PixelBuffer img = renderFrames(1);
  EXPECT_EQ(bright(img, 110, 215, 185, 265), 75 * 50) << "the page shows inside the mask";
  EXPECT_EQ(bright(img, 0, 0, kW, 189) + bright(img, 0, 291, kW, kH) + bright(img, 186, 0, kW, kH), 0);
}

TEST(SdlInputTest, PointerHasItsOriginBottomLeftInDrawablePixels) {
  // 540x960 window on a 2x screen: drawable 1080x1920.
  EXPECT_EQ(pf::SdlInput::toPointer(0, 0, 540, 960, 1080, 1920), glm::vec2(0, 1920));
  EXPECT_EQ(pf::SdlInput::toPointer(540, 960, 540, 960, 1080, 1920), glm::vec2(1080, 0));
  EXPECT_EQ(pf::SdlInput::toPointer(100, 900, 540, 960, 540, 960), glm::vec2(100, 60));
}

}  // namespace
