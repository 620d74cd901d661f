/*
 * Fills a scene in one pass: materials first, then light and sky, ground, track modules, the crowd
 * and, if the def asks for it, the HUD. Meshes go through addMesh, which ties each one to a
 * material owned by the global library. What stands on a module is its child and placed in its
 * local space, so a module moves as a whole. Nothing is updated afterwards, and the layout depends
 * on the def alone.
 */
#include "app/DemoScene.h"

#include "platform/core/Random.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

#include <cmath>
#include <string>

namespace app {

namespace {

// Sets the colour on the library's own entry and returns it by reference, so a caller can go on to
// set other fields, as the jump pad's glow is.
pf::Material& material(const char* name, glm::vec4 color) {
  pf::Material& m = pf::MaterialLibrary::global().get(name);
  m.color = color;
  return m;
}

// The position is local to the parent. The renderer keeps the material's address, not a copy, so
// mat must outlive the object; a local Material would be left dangling.
pf::MeshRenderer& addMesh(pf::Scene& scene, const std::string& name, pf::GameObject* parent,
                          pf::MeshKind kind, glm::vec3 position, glm::vec3 size, pf::Material& mat) {
  pf::GameObject& obj = scene.createObject(name, parent);
  obj.transform().localPosition = position;
  auto& r = obj.addComponent<pf::MeshRenderer>();
  r.mesh = kind;
  r.size = size;
  r.material = &mat;
  return r;
}

// A character: capsule body, feet on the object's position, with a soft shadow.
void addCharacter(pf::Scene& scene, const std::string& name, pf::GameObject* parent, glm::vec3 at,
                  pf::Material& mat) {
  auto& body = addMesh(scene, name, parent, pf::MeshKind::Capsule, at, {0.6f, 1.1f, 0.6f}, mat);
  // Half the 1.1 height, which raises the capsule's middle so that it stands on the object's
  // position.
  body.offset = {0.0f, 0.55f, 0.0f};
  body.castShadow = true;
  body.shadowRadius = 0.6f;
}

// The menu's minimal HUD: level label and run progress bar at the top of the safe area, the
// start prompt near the bottom. Canvas pixels at 1080x1920.
void buildDemoHud(pf::Scene& scene) {
  pf::GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<pf::UICanvas>();
  // The HUD's parts hang under this rect, not the canvas itself, so their anchors follow the safe
  // area's edges.
  auto& safe = pf::addUIRect(canvas, "SafeArea", {0.5f, 0.5f}, {0, 0}, {0, 0});
  safe.fitSafeArea = true;

  auto& level = pf::addUIRect(safe.gameObject(), "LevelDisplay", {0.5f, 1.0f}, {0, -150}, {600, 90});
  auto& label = level.gameObject().addComponent<pf::UIText>();
  label.text = "Level 1";
  label.fontSize = 64;
  label.dropShadow = true;

  auto& bar = pf::addUIRect(safe.gameObject(), "ProcessLevelBar", {0.5f, 1.0f}, {0, -240}, {640, 44});
  bar.gameObject().addComponent<pf::UIImage>().color = {1.0f, 1.0f, 1.0f, 0.55f};
  auto& fill = pf::addUIRect(bar.gameObject(), "Fill", {0.0f, 0.0f}, {0, 0}, {0, 0});
  fill.stretch();
  auto& img = fill.gameObject().addComponent<pf::UIImage>();
  img.color = {1.0f, 0.78f, 0.18f, 1.0f};
  img.setFillAmount(0.0f);

  auto& prompt = pf::addUIRect(safe.gameObject(), "PanelStart", {0.5f, 0.0f}, {0, 330}, {1000, 120});
  auto& text = prompt.gameObject().addComponent<pf::UIText>();
  text.text = "HOLD TO RUN";
  text.fontSize = 72;
  text.color = {1.0f, 1.0f, 1.0f, 0.95f};
  text.dropShadow = true;
}

}  // namespace

void buildDemoScene(pf::Scene& scene, const DemoSceneDef& def) {
  pf::Material& crowd = material("DemoCrowd", kDemoCrowdColor);
  pf::Material& neutral = material("DemoNeutral", {0.78f, 0.78f, 0.80f, 1.0f});
  pf::Material& roadA = material("DemoRoadA", {0.82f, 0.80f, 0.76f, 1.0f});
  pf::Material& roadB = material("DemoRoadB", {0.76f, 0.74f, 0.70f, 1.0f});
  pf::Material& rail = material("DemoRail", {0.98f, 0.55f, 0.25f, 1.0f});
  pf::Material& obstacle = material("DemoObstacle", {0.92f, 0.22f, 0.26f, 1.0f});
  pf::Material& ground = material("DemoGround", {0.45f, 0.78f, 0.55f, 1.0f});
  pf::Material& pad = material("DemoPad", {1.0f, 0.85f, 0.2f, 1.0f});
  pad.emissive = {0.15f, 0.12f, 0.0f};

  pf::GameObject& sun = scene.createObject("Directional Light");
  sun.transform().setLocalEulerAngles({55.0f, -60.0f, 0.0f});
  sun.addComponent<pf::DirectionalLight>();
  pf::GameObject& sky = scene.createObject("Environment");
  auto& env = sky.addComponent<pf::RenderEnvironment>();
  env.skyTop = kDemoSkyTop;
  env.skyHorizon = {0.84f, 0.92f, 0.98f, 1.0f};
  env.fogStartDistance = 45.0f;
  env.fogEndDistance = 150.0f;

  const float length = kModuleLength * static_cast<float>(def.modules);
  // With ten modules length is 250, so the plane is centred at z 125 and 650 long, reaching from
  // -200 to 450, past both ends of the track.
  addMesh(scene, "Ground", nullptr, pf::MeshKind::Plane, {0.0f, -2.5f, length * 0.5f},
          {400.0f, 0.0f, length + 400.0f}, ground);

  // The first module starts behind the camera so the road runs out of the bottom of the view.
  pf::GameObject& track = scene.createObject("Track");
  for (int i = 0; i < def.modules; ++i) {
    // The module's centre, one module length apart: module 0 sits at 25 * -0.5 + 5 = -7.5 and
    // covers z -20 to 5, module 1 sits at 17.5 and covers 5 to 30.
    const float z = kModuleLength * (static_cast<float>(i) - 0.5f) + 5.0f;
    pf::GameObject& module = scene.createObject("Module_" + std::to_string(i), &track);
    module.transform().localPosition = {0.0f, 0.0f, z};
    addMesh(scene, "Road", &module, pf::MeshKind::Box, {0.0f, -0.5f, 0.0f},
            {kTrackWidth, 1.0f, kModuleLength - 0.15f}, i % 2 ? roadB : roadA);
    for (float side : {-1.0f, 1.0f})
      addMesh(scene, "Rail", &module, pf::MeshKind::Box,
              {side * (kTrackWidth * 0.5f + 0.2f), 0.1f, 0.0f}, {0.4f, 0.6f, kModuleLength - 0.15f}, rail);
    // Module 0 stays bare because the crowd stands on it, around the origin. From module 1 on the
    // lane cycles through 0, 2.6 and -2.6; the spinner and the neutrals take the mirrored side.
    if (i == 0) continue;
    // Something to run into, something to gather, something to bounce on.
    const float lane = (i % 3 - 1) * 2.6f;
    addMesh(scene, "Obstacle", &module, pf::MeshKind::Cylinder, {lane, 0.6f, 4.0f}, {1.2f, 1.2f, 1.2f}, obstacle);
    addMesh(scene, "Spinner", &module, pf::MeshKind::Box, {-lane, 0.35f, -6.0f}, {4.0f, 0.5f, 0.5f}, obstacle);
    addMesh(scene, "JumpPad", &module, pf::MeshKind::Box, {lane * 0.5f, 0.03f, -1.0f}, {2.4f, 0.06f, 2.4f}, pad);
    // Two rows of three: n / 3 is an integer division that picks the row, n % 3 the place in it.
    // For n = 4 that gives x = -lane and z = 8.8.
    for (int n = 0; n < 6; ++n)
      addCharacter(scene, "Neutral", &module,
                   {-lane + 0.8f * static_cast<float>(n % 3) - 0.8f, 0.0f, 8.0f + 0.8f * static_cast<float>(n / 3)},
                   neutral);
  }

  // The crowd: members on a sunflower spiral, the densest packing a crowd settles into, with a
  // little seeded jitter so it does not look machined.
  pf::GameObject& crowdRoot = scene.createObject("Allies");
  pf::Rng rng(def.seed);
  for (int i = 0; i < def.members; ++i) {
    // The square root gives each member the same share of area, so the density stays even
    // outwards: member 0 is at the centre, 4 at 0.84 and 39 at about 2.6, inside the track's half
    // width of 4.5.
    const float r = 0.42f * std::sqrt(static_cast<float>(i));
    const float a = static_cast<float>(i) * 2.39996f;
    // Braces evaluate left to right, so x takes its random draw before z; in a parenthesised call
    // that order would not be fixed and a seed could give another cluster.
    const glm::vec3 at{r * std::cos(a) + rng.rangeFloat(-0.08f, 0.08f), 0.0f,
                       r * std::sin(a) + rng.rangeFloat(-0.08f, 0.08f)};
    addCharacter(scene, "Ally", &crowdRoot, at, crowd);
  }
  if (def.hud) buildDemoHud(scene);
}

}  // namespace app
