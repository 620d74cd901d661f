#include "game/GameScene.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "ads/AdsHelper.h"
#include "crowd/AudioManager.h"
#include "crowd/BattlePanel.h"
#include "crowd/PoolStuff.h"
#include "crowd/BaseEnemyObj.h"
#include "game/CameraController.h"
#include "game/EnviromentController.h"
#include "game/GameMaster.h"
#include "game/ThemesController.h"
#include "game/HudStyle.h"
#include "game/ResultPanels.h"
#include "game/OutfitShop.h"
#include "game/SettingsController.h"
#include "game/ButtonController.h"
#include "game/LocalizedText.h"
#include "game/UIController.h"
#include "game/UiForAndroid.h"
#include "game/UpdateGameController.h"
#include "game/Utilities.h"
#include "game/content/ContentComponents.h"
#include "game/level/LevelController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSource.h"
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
#include "platform/ui/UIButton.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UILayoutGroup.h"
#include "progression/LanguageKeys.h"
#include "progression/PlayerPrefsUtil.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/PlayerStats.h"
#include "services/AdjustHelper.h"
#include "services/FIRhelper.h"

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
  parts.uiEvents = std::make_unique<pf::UIEventSystem>(scene);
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
  // Where a smashed obstacle's effect comes from: the shared destruction effect, kept hidden.
  pf::InstantiateOptions fx;
  fx.parent = &master;
  if (pf::GameObject* effect = pf::instantiate(master.scene(), "Effects/DestructionFX", fx)) {
    effect->setActive(false);
    themes.obstacleDestructionFX = effect->ref();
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

// One health bar: a dark frame, the fill (what the battle sets) and a caption above it.
pf::UIImage& addHealthBar(pf::GameObject& parent, const char* name, glm::vec2 pos, glm::vec4 fillColour,
                          const LangText& caption) {
  pf::GameObject& bar = addPanel(parent, name, {0.5f, 1.0f}, pos, {440, 46});
  hud::addSliced(bar, "UI/PanelDark", 22.0f);
  pf::GameObject& fill = pf::addUIRect(bar, "Fill", {0.5f, 0.5f}, {0, 0}, {420, 30}).gameObject();
  auto& image = fill.addComponent<pf::UIImage>();
  image.color = fillColour;
  pf::GameObject& label = addPanel(bar, "Caption", {0.5f, 1.0f}, {0, 34}, {440, 50});
  addLabel(label, "", 40);
  label.addComponent<LocalizedText>().set(caption);
  return image;
}

// The end battle's HUD: the two health bars under the keys, the big attack button low in the
// middle (shown while a tap can punch) with its hint above it. Hidden until the battle opens it.
void addBattleHud(pf::GameObject& canvas, pf::GameObject& safe, UIController& ui) {
  pf::Scene& scene = canvas.scene();
  pf::GameObject& panelObj = scene.createObject("BattleUI", &safe);
  panelObj.addComponent<pf::UIRect>().stretch();
  ui.battleUI = panelObj.ref();
  BattlePanel& panel = canvas.addComponent<BattlePanel>();  // on the canvas: alive while hidden
  panel.playerHPBar = &addHealthBar(panelObj, "PlayerHPBar", {-250, -270}, {0.25f, 0.62f, 1.0f, 1.0f}, LangKeys::you);
  panel.enemyHPBar = &addHealthBar(panelObj, "EnemyHPBar", {250, -270}, {0.92f, 0.22f, 0.2f, 1.0f}, LangKeys::boss);

  pf::GameObject& btn = hud::addButton(panelObj, {.name = BattlePanel::ATTACK_BUTTON_NAME,
                                                  .anchor = {0.5f, 0.0f},
                                                  .position = {0, 300},
                                                  .size = {520, 210},
                                                  .color = hud::ButtonColor::Orange,
                                                  .label = LangKeys::punch,
                                                  .fontSize = 90});
  panel.attackBtn = btn.getComponent<ButtonController>();
  btn.setActive(false);

  pf::GameObject& hint = addPanel(panelObj, "Tutorial", {0.5f, 0.0f}, {0, 520}, {1000, 100});
  addLabel(hint, "", 64).color = {1.0f, 0.93f, 0.4f, 1.0f};
  hint.addComponent<LocalizedText>().set(LangKeys::tapToPunch);
  panel.tutorial = hint.ref();
}

// The settings panel: music and vibration toggles, the language switch, the rating page and
// a button back to the menu, scaled in by its SettingsController.
pf::GameObject& addSettings(pf::GameObject& safe) {
  pf::GameObject& root = safe.scene().createObject("SettingOption", &safe);
  root.addComponent<pf::UIRect>().stretch();
  pf::GameObject& panel = addPanel(root, "Panel", {0.5f, 0.5f}, {0, 0}, {860, 1180});
  hud::addSliced(panel, "UI/Panel", 90.0f);
  panel.getComponent<pf::UIRect>()->raycastTarget = true;  // a tap on the panel is not a start
  pf::GameObject& title = addPanel(panel, "Title", {0.5f, 1.0f}, {0, -110}, {720, 110});
  addLabel(title, "", 80).color = {0.95f, 0.6f, 0.15f, 1.0f};
  title.addComponent<LocalizedText>().set(LangKeys::settings);
  auto row = [&panel](const char* name, float y, hud::ButtonColor color, const LangText& label) {
    return &hud::addButton(panel, {.name = name, .anchor = {0.5f, 1.0f}, .position = {0, y}, .size = {620, 160},
                                   .color = color, .label = label});
  };
  auto& settings = root.addComponent<SettingsController>();
  settings.soundButton = row("Music", -290, hud::ButtonColor::Green, LangKeys::music)->ref();
  settings.vibrationButton = row("Vibration", -480, hud::ButtonColor::Green, LangKeys::vibration)->ref();
  settings.languageButton = row("Language", -670, hud::ButtonColor::Blue, LangKeys::language)->ref();
  settings.rattingButton = row("Rate", -860, hud::ButtonColor::Orange, LangKeys::rate)->ref();
  settings.onRate = [] {
    if (UIController::hooks.rate) UIController::hooks.rate();
  };
  settings.closeButton = hud::addButton(panel, {.name = "Close", .anchor = {0.5f, 0.0f}, .position = {0, 110},
                                                .size = {480, 150}, .color = hud::ButtonColor::Grey,
                                                .label = LangKeys::continueText})
                             .ref();
  return root;
}

// The pause panel over a dimmed game: its title, resume and the settings. The controller shows
// it while the scene is paused; resume (or Escape again) lifts the pause.
pf::GameObject& addPausePanel(pf::GameObject& safe) {
  pf::GameObject& root = safe.scene().createObject("PausePanel", &safe);
  auto& r = root.addComponent<pf::UIRect>();
  r.stretch();
  r.sizeDelta = {600, 600};  // past the safe area's edges
  r.raycastTarget = true;    // the game under it takes no tap
  root.addComponent<pf::UIImage>().color = {0.02f, 0.04f, 0.12f, 0.65f};
  pf::GameObject& panel = addPanel(root, "Panel", {0.5f, 0.5f}, {0, 0}, {820, 760});
  hud::addSliced(panel, "UI/Panel", 90.0f);
  pf::GameObject& title = addPanel(panel, "Title", {0.5f, 1.0f}, {0, -120}, {700, 120});
  hud::addText(title, 96, {0.95f, 0.6f, 0.15f, 1.0f});
  title.addComponent<LocalizedText>().set(LangKeys::paused);
  hud::addButton(panel, {.name = "Resume", .anchor = {0.5f, 0.0f}, .position = {0, 370}, .size = {560, 170},
                         .color = hud::ButtonColor::Green, .label = LangKeys::resume, .fontSize = 72});
  hud::addButton(panel, {.name = "Settings", .anchor = {0.5f, 0.0f}, .position = {0, 150}, .size = {560, 150},
                         .color = hud::ButtonColor::Blue, .label = LangKeys::settings, .icon = "UI/Gear",
                         .fontSize = 64});
  root.setActive(false);
  return root;
}

// The menu's three stat-upgrade buttons in the grid "GroupBtUpdate" (sized for wide screens by
// UIController::setSafeArea). Children by index, as the stats display fills them: 0 the level,
// 1 the stat's name, 2 the price plate, 3 the coin or video icon, 4 the price.
void addUpgradeButtons(pf::GameObject& menu) {
  pf::GameObject& group = addPanel(menu, "GroupBtUpdate", {0.5f, 0.0f}, {0, 560}, {0, 0});
  auto* r = group.getComponent<pf::UIRect>();
  r->anchorMin = {0.0f, 0.04f};
  r->anchorMax = {1.0f, 0.26f};
  r->sizeDelta = {-60, 0};
  r->anchoredPosition = {0, 0};
  auto& grid = group.addComponent<pf::UIGridLayoutGroup>();
  grid.cellSize = {318, 408};
  grid.spacing = {24, 0};
  grid.constraintCount = 3;
  grid.childAlignment = {0.5f, 0.5f};
  struct Stat {
    const char* name;
    const LangText& label;
    int level;
  };
  // Through Stats::at, so a damaged stored level shows a price that fits an int.
  const Stat stats[] = {{"UpgradeATK", LangKeys::attack, Stats::at(StatKind::Attack, PlayerPrefsUtil::ATKLevel()).level},
                        {"UpgradeDEF", LangKeys::defence, Stats::at(StatKind::Defence, PlayerPrefsUtil::DEFLevel()).level},
                        {"UpgradeCoin", LangKeys::income,
                         Stats::at(StatKind::CoinHavest, PlayerPrefsUtil::CoinHavestLevel()).level}};
  // Children sit at fractions of the button, so a smaller cell on a wide screen keeps the design.
  auto part = [](pf::GameObject& b, const char* name, glm::vec2 lo, glm::vec2 hi) -> pf::GameObject& {
    pf::GameObject& o = addPanel(b, name, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* pr = o.getComponent<pf::UIRect>();
    pr->anchorMin = lo;
    pr->anchorMax = hi;
    return o;
  };
  for (const Stat& st : stats) {
    pf::GameObject& b = hud::addButton(group, {.name = st.name, .size = {318, 408}, .color = hud::ButtonColor::Blue});
    addLabel(part(b, "Level", {0.06f, 0.74f}, {0.94f, 0.91f}), "", 50).text =
        langText(LangKeys::level) + std::to_string(st.level);
    pf::GameObject& name = part(b, "Name", {0.05f, 0.53f}, {0.95f, 0.73f});
    addLabel(name, "", 56);
    name.addComponent<LocalizedText>().set(st.label);
    hud::addSliced(part(b, "PricePlate", {0.075f, 0.1f}, {0.925f, 0.37f}), "UI/PanelDark", 50.0f);
    part(b, "Icon", {0.1f, 0.12f}, {0.4f, 0.355f}).addComponent<pf::UIImage>().sprite = "UI/Coin";
    addLabel(part(b, "Price", {0.4f, 0.11f}, {0.9f, 0.36f}), "", 58).text = std::to_string(Stats::at(StatKind::Attack, st.level).goldRequire);
  }
}

// The HUD's panels, laid out on a 1080x1920 canvas inside the safe area: the level label and
// the run progress bar at the top, the start prompt low on the screen, the lose panel in the
// middle. The game flow shows and hides them; the full menus come with the HUD's own work.
void addHud(pf::Scene& scene, GameSceneParts& parts) {
  pf::GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<pf::UICanvas>().screenMatchMode = pf::ScreenMatchMode::Expand;
  UIController& ui = canvas.addComponent<UIController>();
  pf::GameObject& safe = addPanel(canvas, "SafeArea", {0.5f, 0.5f}, {0, 0}, {0, 0});
  safe.getComponent<pf::UIRect>()->fitSafeArea = true;
  UiForAndroid& bannerRoom = canvas.addComponent<UiForAndroid>();
  bannerRoom.hud = safe.ref();
  ui.menuUI = scene.createObject("MainMenu", &safe).ref();
  ui.ingameUI = scene.createObject("IngameUI", &safe).ref();
  ui.tutorial = scene.createObject("Tutorial", &safe).ref();

  pf::GameObject& level = addPanel(safe, "LevelDisplay", {0.5f, 1.0f}, {0, -250}, {700, 110});
  addLabel(level, "", 84);
  ui.levelDisplay = level.ref();

  // In the run's HUD: shown by the controller on a bonus level only.
  pf::GameObject& bonusTitle = addPanel(*scene.get(ui.ingameUI), "BonusTitle", {0.5f, 1.0f}, {0, -250}, {760, 130});
  hud::addText(bonusTitle, 88, {1.0f, 0.82f, 0.25f, 1.0f});
  bonusTitle.addComponent<LocalizedText>().set(LangKeys::bonusLevelTitle);
  hud::addPicture(bonusTitle, "Chest", {0.0f, 0.5f}, {-40, 0}, {120, 110}, "UI/Chest");
  hud::addPicture(bonusTitle, "Chest2", {1.0f, 0.5f}, {40, 0}, {120, 110}, "UI/Chest");
  ui.bonusTitle = bonusTitle.ref();
  bonusTitle.setActive(false);

  ui.processLevelBar = hud::addProgressBar(safe, {0.5f, 1.0f}, {0, -370}, {600, 56}).ref();

  // Gold, keys and settings along the top of the menu.
  pf::GameObject& menu = *scene.get(ui.menuUI);
  hud::addCoinCounter(menu, {0.0f, 1.0f}, {220, -90});
  // The keys stay on screen during a run, where they are picked up.
  ui.keysDisplay = hud::addKeySlots(safe, {0.5f, 1.0f}, {60, -90}).ref();
  ui.settingButton = hud::addButton(menu, {.name = "SettingButton",
                        .anchor = {1.0f, 1.0f},
                        .position = {-100, -90},
                        .size = {140, 140},
                        .color = hud::ButtonColor::Blue,
                        .icon = "UI/Gear"}).ref();
  addUpgradeButtons(menu);

  pf::GameObject& start = addPanel(safe, "PanelStart", {0.5f, 0.31f}, {0, 0}, {0, 120});
  // Across the screen with a margin, so a long translation shrinks instead of leaving it.
  start.getComponent<pf::UIRect>()->anchorMin.x = 0.0f;
  start.getComponent<pf::UIRect>()->anchorMax.x = 1.0f;
  start.getComponent<pf::UIRect>()->sizeDelta.x = -160.0f;
  addLabel(start, "HOLD TO RUN", 84).color = {1.0f, 0.96f, 0.7f, 1.0f};
  start.addComponent<LocalizedText>().set(LangKeys::holdToRun);
  pf::ui::pulse(start, 1.08f, 0.7f);
  ui.panelStart = start.ref();

  pf::GameObject& warning = addPanel(safe, "SaveWarning", {0.5f, 1.0f}, {0, -60}, {1000, 60});
  addLabel(warning, "PROGRESS CANNOT BE SAVED", 40).color = {1.0f, 0.55f, 0.35f, 1.0f};
  ui.saveWarning = warning.ref();

  addBattleHud(canvas, safe, ui);
  addResultPanels(safe, ui);
  // Last, so it is drawn over the rest of the HUD.
  addOutfitShop(menu, safe, ui);
  ui.pausePanel = addPausePanel(safe).ref();
  ui.settingOption = addSettings(safe).ref();
  addUpdatePrompt(safe);
  // The shop, the settings and the chest room lay out in what the banner leaves.
  for (const char* name : {"OutfitShop", "SettingOption", "ChestRewardPanel"})
    if (pf::GameObject* p = safe.find(name)) bannerRoom.roomPanels.push_back(p->ref());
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

// The pool of score planes the end battle lays behind each arena.
void addPlanePool(pf::Scene& scene) {
  PoolStuff& pool = scene.createObject("PoolStuff").addComponent<PoolStuff>();
  pool.planeTemplate.path = "ScorePlane";
  pool.planeTemplate.resolved = pf::resources().loadTemplate(pool.planeTemplate.path);
}

// The looping music of the menu and runs: the game master switches its object with the music
// setting, and a source stops when its object goes inactive and starts again when it comes back.
// A plain looping voice, not the music channel, which the sound player's tracks take over.
void addBackgroundMusic(pf::GameObject& music) {
  music.setActive(false);  // the game master turns it on with the setting: no note when it is off
  auto& source = music.addComponent<pf::AudioSource>();
  source.clip = "Sounds/BgMusic";
  source.loop = true;
  source.playOnAwake = true;
  source.volume = 0.35f;
}

void addAudio(pf::Scene& scene, GameSceneParts& parts) {
  AudioManager& audio = scene.createObject("AudioManager").addComponent<AudioManager>();
  for (const char* e : kEffects) audio.soundsFX.emplace_back(e);
  for (const char* t : kTracks) audio.musics.emplace_back(t);
  parts.audio = &audio;
}

// The stats reach the crowd, the sound player, analytics and the ad facade through these.
void addPlayerStats(pf::Scene& scene, GameSceneParts& parts) {
  PlayerStats& stats = scene.createObject("PlayerStats").addComponent<PlayerStats>();
  stats.links.equipOnMainChar = [](const std::string& itemName) {
    pf::GameObject* hero = AlliesController::Instance ? AlliesController::Instance->MainChar() : nullptr;
    if (BaseEnemyObj* record = hero ? hero->getComponent<BaseEnemyObj>() : nullptr) record->EquipSkin(itemName);
  };
  stats.links.playSound = [](const std::string& name, float volume) { AudioManager::PlayOneShotIfAny(name, volume); };
  stats.links.logEvent = [](const std::string& event) { FIRhelper::logEvent(event); };
  stats.links.trackEvent = [](const std::string& event) {
    if (auto e = adjustEventNamed(event)) AdjustHelper::LogEvent(*e);
  };
  stats.links.showGift = [](const std::string& placement, std::function<void(bool)> onResult) {
    if (!AdsHelper::Instance) return;
    AdsHelper::Instance->showGift(placement, [onResult](AD_State s) { onResult(s == AD_REWARD_OK); });
  };
  parts.playerStats = &stats;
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
  // The boost's speed streaks ride with the camera's target, ahead of the crowd; shown only
  // while a boost lasts.
  if (pf::GameObject* target = parts.scene->get(parts.cameraController->followingTarget)) {
    pf::InstantiateOptions at;
    at.parent = target;
    if (pf::GameObject* warp = pf::instantiate(*parts.scene, "Effects/SpeedWarp", at)) {
      warp->setActive(false);
      parts.movement->speedWarpFX.push_back(warp->ref());
    }
  }
  parts.cameraController->alliesController = parts.crowd;
  if (pf::GameObject* menu = parts.scene->get(parts.ui->menuUI)) installUpgradeButtons(*menu, *parts.playerStats, *parts.ui);
}

}  // namespace

GameSceneParts::GameSceneParts() = default;

GameSceneParts::~GameSceneParts() {
  if (!scene) return;
  if (animation) scene->removeSystem(animation.get());
  if (particles) scene->removeSystem(particles.get());
  // The tween system and the physics world take themselves out of the scene.
  if (level) {  // installed with the level
    LevelController::hooks.logEvent = nullptr;
    LevelController::hooks.displayEnvironment = nullptr;
  }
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
    addBackgroundMusic(music);
    addCamera(scene, *parts);
    addHud(scene, *parts);
    addCrowd(scene, options, *parts);
    addAudio(scene, *parts);
    addPlayerStats(scene, *parts);
    addPlanePool(scene);
    wire(*parts, light, music);
  }
  if (options.buildLevel) {
    // The level outcomes name analytics events ("level_003_bonus_win").
    LevelController::hooks.logEvent = [](const std::string& e) { FIRhelper::logEvent(e); };
    // The scenery first: every track build ends by stretching it to the track.
    pf::GameObject* env = pf::instantiate(scene, "Environment/EnviromentController");
    parts->environment = env ? env->getComponent<EnviromentController>() : nullptr;
    LevelController::hooks.displayEnvironment = [](float mapLength) {
      if (EnviromentController::Instance) EnviromentController::Instance->DisplayEnvironment(mapLength);
    };
    pf::GameObject* root = pf::instantiate(scene, options.levelControllerTemplate);
    parts->level = root ? root->getComponent<LevelController>() : nullptr;
    if (!parts->level) pf::log::error("checkplay: no level controller template {}", options.levelControllerTemplate);
  }
  return parts;
}

void useTestTrack(GameSceneParts& parts, const std::vector<std::string>& modules) {
  if (!parts.level || modules.empty()) return;
  LevelController& lc = *parts.level;
  lc.testing = true;
  lc.testingModules.clear();
  for (const std::string& path : modules) lc.testingModules.push_back({path, pf::resources().loadTemplate(path)});
  lc.buildCatalog();
}

void gatherCrowdOf(GameSceneParts& parts, int members) {
  if (!parts.crowd) return;
  AlliesController& crowd = *parts.crowd;
  pf::Scene& scene = crowd.scene();
  const int ally = *pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER);
  constexpr int kPerRow = 5;
  for (int i = static_cast<int>(crowd.memberCount()); i < members; ++i) {
    pf::InstantiateOptions o;
    o.parent = &crowd.gameObject();
    o.position = {-1.6f + 0.8f * static_cast<float>(i % kPerRow), 0.0f, -0.8f * static_cast<float>(i / kPerRow)};
    pf::GameObject* c = pf::instantiate(scene, "Characters/NeutralChar", o);
    if (!c) return;
    c->child(0)->layer = ally;
    if (pf::GameObject* g = c->find("Gatherer")) g->setActive(false);
    crowd.OnCrowdGrowth();
  }
}
