#pragma once
// The game scene exactly as the front ends build it (buildGameScene: managers, frame services,
// HUD, sound player, and the level controller that lays the current level on the first frame),
// with a headless runner, a fresh store, a silent sound backend and a chosen ad facade. Tests of
// the game flow, the camera, determinism and the end of a level start from here.
//
//   GameScene g({.level = 10});   // a generated level, laid on the first frame
//   g.runner.runFrames(1);
//   g.gm->ClickToStartGame();
#include "ads/AdsHelper.h"
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "game/CameraController.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/level/LevelController.h"
#include "game/ThemesController.h"
#include "game/UIController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIImage.h"
#include "progression/GameRes.h"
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
  int level = 0;            // the stored level to play (0: the store's default, level 1)
  bool buildLevel = true;   // off: the scene without a level controller
};

class GameScene {
public:
  explicit GameScene(const GameSceneDef& def = {}) : runner(def.runner) {
    pf::setStore(&store);
    pf::setAudioBackend(&audio);
    FIRhelper::listWaitLog.clear();
    if (def.level > 0) GameRes::Level(def.level);
    pf::Scene& s = runner.scene();

    if (def.ads == AdsKind::Real) ads = &s.createObject("Ads").addComponent<AdsHelper>();
    if (def.ads == AdsKind::Scripted) {
      scripted = &s.createObject("Ads").addComponent<ScriptedAds>();
      ads = scripted;
    }

    parts = buildGameScene(s, {.buildLevel = def.buildLevel});
    level = parts->level;
    gm = parts->gameMaster;
    themes = parts->themes;
    ui = parts->ui;
    camera = parts->cameraController;
    vcam = parts->virtualCamera;
    crowd = parts->crowd;
    movement = parts->movement;
    light = obj(gm->directionLight);
    music = obj(gm->bgMusic);
    if (pf::GameObject* bar = obj(ui->processLevelBar))
      fill = bar->childCount() > 0 ? bar->child(0)->getComponent<pf::UIImage>() : nullptr;
  }
  ~GameScene() {
    parts.reset();  // the services go before the scene
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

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
  size_t heard(const std::string& clip) const {
    size_t n = 0;
    for (const auto& p : audio.plays()) n += p.clip == clip ? 1 : 0;
    return n;
  }

  pf::MemoryStore store;  // before the runner: the scene's components read it while it lives
  pf::NullAudioBackend audio;
  pf::HeadlessRunner runner;
  std::unique_ptr<GameSceneParts> parts;  // after the runner: gone before its scene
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
