#include "game/GameScene.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AudioManager.h"
#include "game/CameraController.h"
#include "game/GameMaster.h"
#include "game/ThemesController.h"
#include "game/UIController.h"
#include "game/UiForAndroid.h"
#include "game/Utilities.h"
#include "game/content/ContentComponents.h"
#include "game/level/LevelController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystemsUpdater.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"
#include "platform/template/MaterialFile.h"
#include "platform/tween/Tween.h"
#include "platform/render/Light.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

#include <glm/vec4.hpp>

#include <vector>

namespace {

// The colour themes of an attempt: entry i dresses the crowd, entry i + 1 the enemies.
struct PaletteEntry {
  glm::vec4 body;
  glm::vec4 smoke;
};
const PaletteEntry kPalette[] = {
    {{0.24f, 0.55f, 1.00f, 1.0f}, {0.75f, 0.86f, 1.00f, 0.6f}},  // blue
    {{0.90f, 0.22f, 0.21f, 1.0f}, {1.00f, 0.78f, 0.76f, 0.6f}},  // red
    {{0.30f, 0.75f, 0.31f, 1.0f}, {0.80f, 0.95f, 0.80f, 0.6f}},  // green
    {{0.99f, 0.66f, 0.15f, 1.0f}, {1.00f, 0.90f, 0.70f, 0.6f}},  // orange
};

// The effect clips and the two tracks of the sound player (assets/Sounds).
const char* const kEffects[] = {"GatheringSound1", "GatheringSound2", "ConnectAllies", "ThunderSound", "Punch2",
                                "Punch3", "Death", "Explosion", "EnemyDetect1", "EnemyDetect2", "Jump", "Boost",
                                "ButtonTrigger", "CoinUP", "SurpriseBoxUP", "KeyUP", "BeforeFightBell",
                                "DeathBoss", "CrowdCheer", "LoseWithLaugh", "Upgrade", "WinningBonus",
                                "Explosion1", "CoinDrop", "OpenChest", "Star Collect"};
const char* const kTracks[] = {"BattleCrowd", "FillProgress"};

void addServices(pf::Scene& scene, GameSceneParts& parts) {
  parts.physics = std::make_unique<pf::PhysicsWorld>();
  setGameLayerMatrix(*parts.physics);
  parts.physics->attach(scene);
  parts.tweens = std::make_unique<pf::TweenSystem>(scene);
  parts.animation = std::make_unique<pf::AnimationSystem>();
  scene.addSystem(parts.animation.get());
  parts.particles = std::make_unique<pf::ParticleSystemsUpdater>();
  scene.addSystem(parts.particles.get());
}

void addThemes(pf::GameObject& master, GameSceneParts& parts) {
  pf::MaterialLibrary& lib = pf::MaterialLibrary::global();
  ThemesController& themes = master.addComponent<ThemesController>();
  themes.currentJellyMaterial = &lib.get("Ally");
  themes.currentEnemyMaterial = &lib.get("Enemy");
  int i = 0;
  for (const PaletteEntry& e : kPalette) {
    pf::Material m;
    m.color = e.body;
    m.name = "Palette/Jelly" + std::to_string(i);
    themes.jellyColorMaterial.push_back(&lib.define(m));
    m.name = "Palette/Enemy" + std::to_string(i);
    themes.enemyColorMaterial.push_back(&lib.define(m));
    themes.colorsAllyDeathFx.push_back(e.body);
    themes.colorsAllyDeathFxSmoke.push_back(e.smoke);
    themes.colorsBossDeathFx.push_back(e.body);
    themes.colorsBossDeathFxSmoke.push_back(e.smoke);
    ++i;
  }
  parts.themes = &themes;
}

void addCamera(pf::Scene& scene, GameSceneParts& parts) {
  pf::GameObject& camObj = scene.createObject("Main Camera");
  camObj.tag = Utilities::MAIN_CAMERA_TAG;
  parts.camera = &camObj.addComponent<pf::Camera>();
  parts.brain = &camObj.addComponent<pf::CameraBrain>();
  pf::GameObject& target = scene.createObject("CameraTarget");
  pf::GameObject& vcObj = scene.createObject("CM vcam");
  parts.virtualCamera = &vcObj.addComponent<pf::VirtualCamera>();
  parts.virtualCamera->follow = target.ref();
  CameraController& rig = scene.createObject("CameraController").addComponent<CameraController>();
  rig.virtualCamera = parts.virtualCamera;
  rig.followingTarget = target.ref();
  rig.mainCam = parts.camera;
  parts.cameraController = &rig;
}

pf::GameObject& addPanel(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos,
                         glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

pf::UIText& addLabel(pf::GameObject& o, const char* text, float size) {
  auto& t = o.addComponent<pf::UIText>();
  t.text = text;
  t.fontSize = size;
  t.dropShadow = true;
  return t;
}

// The HUD's panels, laid out on a 1080x1920 canvas inside the safe area: the level label and
// the run progress bar at the top, the start prompt low on the screen, the lose panel in the
// middle. The game flow shows and hides them; the full menus come with the HUD's own work.
void addHud(pf::Scene& scene, GameSceneParts& parts) {
  pf::GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<pf::UICanvas>();
  UIController& ui = canvas.addComponent<UIController>();
  pf::GameObject& safe = addPanel(canvas, "SafeArea", {0.5f, 0.5f}, {0, 0}, {0, 0});
  safe.getComponent<pf::UIRect>()->fitSafeArea = true;
  canvas.addComponent<UiForAndroid>().hud = safe.ref();
  ui.menuUI = scene.createObject("MenuUI", &safe).ref();
  ui.ingameUI = scene.createObject("IngameUI", &safe).ref();
  ui.settingOption = scene.createObject("SettingOption", &safe).ref();
  ui.tutorial = scene.createObject("Tutorial", &safe).ref();

  pf::GameObject& level = addPanel(safe, "LevelDisplay", {0.5f, 1.0f}, {0, -150}, {600, 90});
  addLabel(level, "", 64);
  ui.levelDisplay = level.ref();

  pf::GameObject& bar = addPanel(safe, "ProcessLevelBar", {0.5f, 1.0f}, {0, -240}, {640, 44});
  ui.processLevelBar = bar.ref();
  pf::GameObject& fill = scene.createObject("Fill", &bar);  // the first child: the game master fills it
  fill.addComponent<pf::UIRect>().stretch();
  auto& fillImage = fill.addComponent<pf::UIImage>();
  fillImage.color = {1.0f, 0.78f, 0.18f, 1.0f};
  fillImage.setFillAmount(0.0f);
  bar.addComponent<pf::UIImage>().color = {1.0f, 1.0f, 1.0f, 0.55f};

  pf::GameObject& start = addPanel(safe, "PanelStart", {0.5f, 0.0f}, {0, 330}, {1000, 120});
  addLabel(start, "HOLD TO RUN", 72);
  ui.panelStart = start.ref();

  pf::GameObject& lose = addPanel(safe, "LosePanel", {0.5f, 0.5f}, {0, 0}, {1000, 300});
  addLabel(lose, "TAP TO TRY AGAIN", 80).color = {1.0f, 0.35f, 0.3f, 1.0f};
  ui.losePanel = lose.ref();
  parts.ui = &ui;
}

// The sun (its rotation is the game master's to set) and the sky, fog and ambient light.
void addLighting(pf::Scene& scene, pf::GameObject& light) {
  light.addComponent<pf::DirectionalLight>();
  scene.createObject("Environment").addComponent<pf::RenderEnvironment>();
}

void addCrowd(pf::Scene& scene, const GameSceneOptions& options, GameSceneParts& parts) {
  parts.deadChars = &scene.createObject("DeadChars");
  pf::GameObject& crowdObj = scene.createObject("AlliesCrowd");
  crowdObj.tag = Utilities::ALLIES_CROWD_TAG;
  AlliesController& crowd = crowdObj.addComponent<AlliesController>();
  crowd.deadCharsContainer = parts.deadChars->ref();
  crowd.allyMaterial = parts.themes->currentJellyMaterial;
  crowd.heroTemplate.path = options.heroTemplate;
  crowd.heroTemplate.resolved = pf::resources().loadTemplate(options.heroTemplate);
  parts.crowd = &crowd;
  parts.movement = &crowdObj.addComponent<AlliesMovement>();
}

void addAudio(pf::Scene& scene, GameSceneParts& parts) {
  AudioManager& audio = scene.createObject("AudioManager").addComponent<AudioManager>();
  for (const char* e : kEffects) audio.soundsFX.emplace_back(e);
  for (const char* t : kTracks) audio.musics.emplace_back(t);
  parts.audio = &audio;
}

void wire(GameSceneParts& parts, pf::GameObject& directionLight, pf::GameObject& bgMusic) {
  GameMaster& gm = *parts.gameMaster;
  gm.uiController = parts.ui;
  gm.alliesController = parts.crowd;
  gm.alliesMovement = parts.movement;
  gm.cameraController = parts.cameraController;
  gm.themesController = parts.themes;
  gm.directionLight = directionLight.ref();
  gm.bgMusic = bgMusic.ref();
  parts.crowd->gameMaster = &gm;
  parts.cameraController->alliesController = parts.crowd;
}

}  // namespace

GameSceneParts::GameSceneParts() = default;

GameSceneParts::~GameSceneParts() {
  if (!scene) return;
  if (animation) scene->removeSystem(animation.get());
  if (particles) scene->removeSystem(particles.get());
  // The tween system and the physics world take themselves out of the scene.
}

void gatherIntoCrowd(GameSceneParts& parts, int count, int columns) {
  if (!parts.crowd || !parts.scene || count <= 0 || columns <= 0) return;
  AlliesController& crowd = *parts.crowd;
  const pf::GameObject* hero = crowd.MainChar();
  const glm::vec3 front = hero ? hero->transform().position() : glm::vec3(0.0f);
  const int ally = pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER).value_or(0);
  const float left = -0.3f * static_cast<float>(columns - 1);
  for (int i = 0; i < count; ++i) {
    const int row = i / columns + 1;  // the first row stands just behind the main character
    pf::InstantiateOptions o;
    o.parent = &crowd.gameObject();
    o.position = front + glm::vec3(left + 0.6f * static_cast<float>(i % columns), 0.0f, -0.6f * static_cast<float>(row));
    pf::GameObject* c = pf::instantiate(*parts.scene, "Characters/NeutralChar", o);
    if (!c) {
      pf::log::error("checkplay: no neutral character template to gather");
      break;
    }
    // What gathering leaves on it: its standard collider on the crowd's layer, its gatherer spent.
    if (pf::GameObject* standard = c->child(0)) standard->layer = ally;
    if (pf::GameObject* gatherer = c->find("Gatherer")) gatherer->setActive(false);
  }
  crowd.UpdateAllCrowdData();
}

void setGameLayerMatrix(pf::PhysicsWorld& world) {
  pf::PhysicsLayers& layers = world.layers();
  layers.setCollision(Utilities::ALLY_CHARACTER_LAYER, Utilities::ALLY_CHARACTER_LAYER, false);
  layers.setCollision(Utilities::NEUTRAL_CHARACTER_LAYER, Utilities::NEUTRAL_CHARACTER_LAYER, false);
  // Track enemies notice and kill crowd members only, not the neutrals standing near them.
  layers.setCollision("Enemy", Utilities::NEUTRAL_CHARACTER_LAYER, false);
}

std::unique_ptr<GameSceneParts> buildGameScene(pf::Scene& scene, const GameSceneOptions& options) {
  registerContentComponents();
  pf::ensureContentMaterials(pf::resources());
  auto parts = std::make_unique<GameSceneParts>();
  parts->scene = &scene;
  addServices(scene, *parts);

  // Everything is wired before anything wakes, as an authored scene is.
  {
    pf::Scene::InstantiateScope scope(scene);
    pf::GameObject& master = scene.createObject("GameMaster");
    master.tag = Utilities::GAME_MASTER_TAG;
    parts->gameMaster = &master.addComponent<GameMaster>();
    addThemes(master, *parts);
    pf::GameObject& light = scene.createObject("Directional Light");
    addLighting(scene, light);
    pf::GameObject& music = scene.createObject("BgMusic");
    addCamera(scene, *parts);
    addHud(scene, *parts);
    addCrowd(scene, options, *parts);
    addAudio(scene, *parts);
    wire(*parts, light, music);
  }
  if (options.buildLevel) {
    pf::GameObject* root = pf::instantiate(scene, options.levelControllerTemplate);
    parts->level = root ? root->getComponent<LevelController>() : nullptr;
    if (!parts->level) pf::log::error("checkplay: no level controller template {}", options.levelControllerTemplate);
  }
  return parts;
}
