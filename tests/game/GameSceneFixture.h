#pragma once
// A headless game scene with the managers the game flow touches, wired as the authored scene
// wires them: game master (with the themes), HUD panels, crowd, camera rig, level, ad facade.
#include "ads/AdsHelper.h"
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "game/CameraController.h"
#include "game/GameMaster.h"
#include "game/level/LevelController.h"
#include "game/ThemesController.h"
#include "game/UIController.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIImage.h"
#include "services/FIRhelper.h"

#include <memory>
#include <string>
#include <vector>

// An ad facade whose interstitial is "shown" on request, so a test decides what the ad layer
// reports afterwards through the kept callback.
class ScriptedAds : public AdsHelper {
public:
  struct FullShow {
    bool isSplash;
    int level;
    std::string showWhere;
    bool ischecknumover;
  };
  bool fullShows = true;
  std::vector<FullShow> shows;
  std::vector<int> fullLoadLevels;
  int giftLoads = 0;
  AdCallBack pendingFull;

  void loadFull4ThisTurn(bool, int level, bool, AdCallBack) override { fullLoadLevels.push_back(level); }
  void loadGift4ThisTurn(AdCallBack) override { ++giftLoads; }
  bool showFull(bool isSplash, int level, const std::string& showWhere, bool ischecknumover,
                AdCallBack cb) override {
    shows.push_back({isSplash, level, showWhere, ischecknumover});
    if (!fullShows) return false;
    pendingFull = std::move(cb);
    return true;
  }
  void report(AD_State s) {
    if (pendingFull) pendingFull(s);
  }
};

enum class AdsKind { None, Real, Scripted };

struct GameSceneDef {
  pf::HeadlessRunnerDef runner{};
  AdsKind ads = AdsKind::Real;
};

class GameScene {
public:
  explicit GameScene(const GameSceneDef& def = {}) : runner(def.runner) {
    pf::setStore(&store);
    FIRhelper::listWaitLog.clear();
    pf::Scene& s = runner.scene();

    if (def.ads == AdsKind::Real) ads = &s.createObject("Ads").addComponent<AdsHelper>();
    if (def.ads == AdsKind::Scripted) {
      scripted = &s.createObject("Ads").addComponent<ScriptedAds>();
      ads = scripted;
    }

    level = &s.createObject("Level").addComponent<LevelController>();

    pf::GameObject& gmObj = s.createObject("GameMaster");
    light = &s.createObject("Directional Light");
    music = &s.createObject("BgMusic");

    pf::GameObject& camObj = s.createObject("Main Camera");
    pf::GameObject& target = s.createObject("CameraTarget");
    pf::GameObject& vcObj = s.createObject("CM vcam");
    vcam = &vcObj.addComponent<pf::VirtualCamera>();
    camera = &camObj.addComponent<CameraController>();
    camera->virtualCamera = vcam;
    camera->followingTarget = target.ref();
    camera->mainCam = &camObj.addComponent<pf::Camera>();

    pf::GameObject& crowdObj = s.createObject("AlliesCrowd");
    crowd = &crowdObj.addComponent<AlliesController>();
    movement = &crowdObj.addComponent<AlliesMovement>();
    camera->alliesController = crowd;

    pf::GameObject& canvas = s.createObject("Canvas");
    ui = &canvas.addComponent<UIController>();
    ui->menuUI = s.createObject("MenuUI", &canvas).ref();
    ui->ingameUI = s.createObject("IngameUI", &canvas).ref();
    ui->losePanel = s.createObject("LosePanel", &canvas).ref();
    ui->settingOption = s.createObject("SettingOption", &canvas).ref();
    ui->levelDisplay = s.createObject("LevelDisplay", &canvas).ref();
    ui->tutorial = s.createObject("Tutorial", &canvas).ref();
    ui->panelStart = s.createObject("PanelStart", &canvas).ref();
    pf::GameObject& bar = s.createObject("ProcessLevelBar", &canvas);
    ui->processLevelBar = bar.ref();
    fill = &s.createObject("Fill", &bar).addComponent<pf::UIImage>();

    // The game master and its themes share one object, as in the authored scene.
    gm = &gmObj.addComponent<GameMaster>();
    themes = &gmObj.addComponent<ThemesController>();
    gm->uiController = ui;
    gm->alliesController = crowd;
    gm->alliesMovement = movement;
    gm->cameraController = camera;
    gm->themesController = themes;
    gm->directionLight = light->ref();
    gm->bgMusic = music->ref();
    crowd->gameMaster = gm;
  }
  ~GameScene() { pf::setStore(nullptr); }

  pf::GameObject* obj(pf::ObjectRef r) { return runner.scene().get(r); }
  bool shown(pf::ObjectRef r) {
    pf::GameObject* o = obj(r);
    return o && o->activeInHierarchy();
  }
  // A tap on the screen's centre: press on frame f, release two frames later.
  void tapAt(int64_t f) {
    const glm::vec2 c{270.0f, 480.0f};
    runner.pressAt(f, c);
    runner.releaseAt(f + 2, c);
  }
  size_t events(const std::string& name) const {
    size_t n = 0;
    for (const QueueLogFir& e : FIRhelper::listWaitLog) n += e.nameevent == name ? 1 : 0;
    return n;
  }

  pf::MemoryStore store;  // before the runner: the scene's components read it while it lives
  pf::HeadlessRunner runner;
  pf::TweenSystem tweens{runner.scene()};  // before the scene goes
  AdsHelper* ads = nullptr;
  ScriptedAds* scripted = nullptr;
  LevelController* level = nullptr;
  GameMaster* gm = nullptr;
  ThemesController* themes = nullptr;
  UIController* ui = nullptr;
  CameraController* camera = nullptr;
  pf::VirtualCamera* vcam = nullptr;
  AlliesController* crowd = nullptr;
  AlliesMovement* movement = nullptr;
  pf::GameObject* light = nullptr;
  pf::GameObject* music = nullptr;
  pf::UIImage* fill = nullptr;
};
