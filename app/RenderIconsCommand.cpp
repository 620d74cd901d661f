// `stampede render-icons --out DIR [--sheet FILE]`: the shop icon of every outfit, drawn by the
// game's own renderer from the outfit's model, so an icon never drifts from what the character
// wears. Each icon is drawn twice, over black and over white, and the two frames give the
// exact coverage of every pixel: the PNG is transparent around the model with clean edges.
// --sheet adds one picture of the crowd's lead wearing each outfit in turn. Needs a GL context
// (a display, xvfb or SDL_VIDEODRIVER=offscreen).
#include "app/Commands.h"
#include "crowd/BaseEnemyObj.h"
#include "game/content/ContentComponents.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/resource/ResourcePath.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/template/Instantiate.h"
#include "platform/template/MaterialFile.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace app {

namespace {

constexpr int kOutfitCount = 18;
constexpr int kIconSize = 256;

struct Bounds {
  glm::vec3 lo{1e9f}, hi{-1e9f};
  bool empty() const { return lo.x > hi.x; }
};

// World bounds of every active mesh of the scene (the unit primitive's corners, posed).
Bounds sceneBounds(const pf::Scene& scene) {
  Bounds b;
  for (const pf::MeshRenderer* r : pf::MeshRenderer::activeIn(scene)) {
    const glm::mat4 m = r->modelMatrix();
    const glm::vec3 e = pf::MeshRenderer::naturalExtent(r->mesh) * 0.5f;
    for (int c = 0; c < 8; ++c) {
      const glm::vec3 corner{c & 1 ? e.x : -e.x, c & 2 ? e.y : -e.y, c & 4 ? e.z : -e.z};
      const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
      b.lo = glm::min(b.lo, w);
      b.hi = glm::max(b.hi, w);
    }
  }
  return b;
}

// A camera in front of the face (+z), a little above, that fits the bounds.
pf::CameraView framing(const Bounds& b, int width, int height) {
  const glm::vec3 centre = (b.lo + b.hi) * 0.5f;
  const float radius = std::max(0.05f, glm::length(b.hi - b.lo) * 0.5f);
  constexpr float kFov = 30.0f, kPitch = 18.0f;
  const float distance = radius / std::sin(glm::radians(kFov * 0.5f)) * 1.02f;
  const float p = glm::radians(kPitch);
  const glm::vec3 eye = centre + glm::vec3(0.0f, std::sin(p), std::cos(p)) * distance;
  return pf::CameraView::perspective(eye, kPitch, 180.0f, kFov, static_cast<float>(width) / height, 0.05f, 50.0f);
}

struct Stage {
  std::unique_ptr<pf::WindowRunner> runner;
  pf::RenderEnvironment* env = nullptr;
};

bool openStage(Stage& stage, int width, int height) {
  pf::WindowRunnerDef def;
  def.window.width = width;
  def.window.height = height;
  def.window.hidden = true;
  def.window.vsync = false;
  def.fixedStepSec = 1.0f / 60.0f;
  stage.runner = std::make_unique<pf::WindowRunner>();
  if (!stage.runner->open(def)) {
    std::fprintf(stderr, "stampede: %s; cannot render icons\n", stage.runner->lastError().c_str());
    return false;
  }
  pf::Scene& scene = stage.runner->scene();
  pf::GameObject& sun = scene.createObject("Directional Light");
  sun.transform().setLocalEulerAngles({40.0f, 150.0f, 0.0f});
  sun.addComponent<pf::DirectionalLight>();
  stage.env = &scene.createObject("Environment").addComponent<pf::RenderEnvironment>();
  stage.env->ambient = {0.5f, 0.5f, 0.55f};
  stage.env->fogStartDistance = 900.0f;
  stage.env->fogEndDistance = 1000.0f;
  return true;
}

bool frameOver(Stage& stage, glm::vec3 background, pf::PixelBuffer& out) {
  stage.env->skyTop = stage.env->skyHorizon = glm::vec4(background, 1.0f);
  stage.runner->run(1);
  return stage.runner->readFrame(out);
}

// Coverage from a black and a white background: alpha = 1 - (white - black), colour = black / alpha.
pf::PixelBuffer unmatte(const pf::PixelBuffer& black, const pf::PixelBuffer& white) {
  pf::PixelBuffer out = black;
  for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    int spread = 0;
    for (int c = 0; c < 3; ++c) spread = std::max(spread, white.rgba[i + c] - black.rgba[i + c]);
    const int alpha = std::clamp(255 - spread, 0, 255);
    for (int c = 0; c < 3; ++c)
      out.rgba[i + c] = alpha ? static_cast<uint8_t>(std::min(255, black.rgba[i + c] * 255 / alpha)) : 0;
    out.rgba[i + 3] = static_cast<uint8_t>(alpha);
  }
  return out;
}

int renderIcons(const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  int written = 0;
  for (int n = 1; n <= kOutfitCount; ++n) {
    const std::string item = "head" + std::to_string(n);
    Stage stage;
    if (!openStage(stage, kIconSize, kIconSize)) return 1;
    pf::Scene& scene = stage.runner->scene();
    if (!pf::instantiate(scene, *pf::outfitModelPath(item), {})) {
      std::fprintf(stderr, "stampede: no outfit model %s\n", item.c_str());
      return 1;
    }
    stage.runner->run(1);
    const Bounds b = sceneBounds(scene);
    stage.runner->setCameraProvider([b](const pf::Scene&, int w, int h) { return framing(b, w, h); });
    pf::PixelBuffer black, white;
    if (!frameOver(stage, {0, 0, 0}, black) || !frameOver(stage, {1, 1, 1}, white)) return 1;
    const std::string file = outDir + "/" + item + ".png";
    if (!pf::writePng(unmatte(black, white), file)) {
      std::fprintf(stderr, "stampede: %s could not be written\n", file.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("wrote %d icons to %s\n", written, outDir.c_str());
  return 0;
}

// The crowd's lead (its own template, its own EquipSkin) wearing each outfit, six to a row.
int renderSheet(const std::string& file) {
  constexpr int kCols = 6, kTileW = 200, kTileH = 260;
  const int rows = (kOutfitCount + kCols - 1) / kCols;
  pf::PixelBuffer sheet;
  sheet.width = kCols * kTileW;
  sheet.height = rows * kTileH;
  sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 255);
  for (int n = 1; n <= kOutfitCount; ++n) {
    Stage stage;
    if (!openStage(stage, kTileW, kTileH)) return 1;
    pf::Scene& scene = stage.runner->scene();
    pf::GameObject* lead = pf::instantiate(scene, "Characters/MainChar", {});
    BaseEnemyObj* record = lead ? lead->getComponent<BaseEnemyObj>() : nullptr;
    if (!record) {
      std::fprintf(stderr, "stampede: the lead's template has no character record\n");
      return 1;
    }
    stage.runner->run(1);
    record->EquipSkin("head" + std::to_string(n));
    stage.runner->run(2);
    Bounds b = sceneBounds(scene);
    b.lo.y = std::max(b.lo.y, b.hi.y - 1.3f);  // head and shoulders
    stage.runner->setCameraProvider([b](const pf::Scene&, int w, int h) { return framing(b, w, h); });
    pf::PixelBuffer tile;
    if (!frameOver(stage, {0.86f, 0.92f, 0.98f}, tile)) return 1;
    const int x0 = ((n - 1) % kCols) * kTileW, y0 = ((n - 1) / kCols) * kTileH;
    for (int y = 0; y < kTileH; ++y)
      std::copy_n(tile.at(0, y), kTileW * 4, &sheet.rgba[(static_cast<size_t>(y0 + y) * sheet.width + x0) * 4]);
  }
  if (!pf::writePng(sheet, file)) {
    std::fprintf(stderr, "stampede: %s could not be written\n", file.c_str());
    return 1;
  }
  std::printf("wrote %s\n", file.c_str());
  return 0;
}

}  // namespace

CommandRun addRenderIconsCommand(CLI::App& root) {
  auto out = std::make_shared<std::string>("assets/Skin/Icon");
  auto sheet = std::make_shared<std::string>();
  CLI::App* cmd = root.add_subcommand("render-icons", "draw every outfit's shop icon from its model");
  cmd->add_option("--out", *out, "folder for the icon PNG files")->capture_default_str();
  cmd->add_option("--sheet", *sheet, "also write one picture of the lead wearing each outfit");
  return [out, sheet] {
    registerContentComponents();
    pf::ensureContentMaterials(pf::resources());
    if (int rc = renderIcons(*out)) return rc;
    return sheet->empty() ? 0 : renderSheet(*sheet);
  };
}

}  // namespace app
