#include "game/GameMaster.h"

#include "ads/AdsHelper.h"
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "game/CameraController.h"
#include "game/level/LevelController.h"
#include "game/ThemesController.h"
#include "game/UIController.h"
#include "game/Utilities.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIImage.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "services/FIRhelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

void GameMaster::awake() {
  pf::claimInstance(Instance, this);
  scene().input().multiTouchEnabled = false;  // only one touch is tracked
  isLosewhenRun = false;
}

void GameMaster::onDestroy() { pf::releaseInstance(Instance, this); }

void GameMaster::start() {
  applyMusicSetting();
  const pf::Screen& screen = scene().screen();
  const CameraFraming f = cameraFramingFor(screen.width, screen.height);
  camZ = f.camZ;
  camAngle = f.camAngle;
}

void GameMaster::applyMusicSetting() {
  // Stored 0 means music on; any other value means off.
  isTurnOnAudio = PlayerPrefsUtil::MusicSetting() == 0;
  if (pf::GameObject* music = scene().get(bgMusic)) music->setActive(isTurnOnAudio);
}

CameraFraming GameMaster::cameraFramingFor(int screenWidth, int screenHeight) {
  // A zero width would divide by zero; such a surface has no shape, frame it as 16:9.
  float r = screenWidth > 0 ? static_cast<float>(screenHeight) / static_cast<float>(screenWidth)
                            : MIN_SCREEN_RATIO;
  r = std::clamp(r, MIN_SCREEN_RATIO, MAX_SCREEN_RATIO);
  const float w = MAX_SCREEN_RATIO - MIN_SCREEN_RATIO;
  return {.camZ = (r - MAX_SCREEN_RATIO) * -4.0f / w - 20.0f,
          .camAngle = (r - MIN_SCREEN_RATIO) * 2.0f / w + 25.0f};
}

void GameMaster::setCameraWaitPlay() {
  pf::VirtualCamera* vc = cameraController ? cameraController->virtualCamera.get() : nullptr;
  if (!vc) return;
  vc->fieldOfView = 60.0f;
  vc->transform().setLocalEulerAngles({10.0f, 0.0f, 0.0f});
  vc->followOffset = {0.0f, 5.0f, camZ};
  pf::log::debug("checkplay: camera wait pose");
}

void GameMaster::ClickToStartGame() {
  UIController* ui = uiController.get();
  if ((ui && ui->isWait4NewPlay) || gameStates == GAME_STATES::INGAME) return;

  // A bonus level is played after the counter has already moved past the level that granted
  // it, so its event carries the previous number.
  if (PlayerPrefsUtil::memIdxbonusMap() <= -2)
    FIRhelper::logEvent(fmt::format("level_{:03}_play", GameRes::Level()));
  else
    FIRhelper::logEvent(fmt::format("level_{:03}_play_bonus", GameRes::Level() - 1));
  pf::log::info("checkplay: type move={}", PlayerPrefsUtil::IsMoveFollowATouch());

  if (ui)
    if (pf::GameObject* panel = scene().get(ui->panelStart)) panel->setActive(false);
  isLosewhenRun = false;
  if (ui) ui->OpenIngameUI();
  gameStates = GAME_STATES::INGAME;

  startSequence(followCameraPlay());

  if (AdsHelper* ads = AdsHelper::Instance) {
    ads->loadFull4ThisTurn(false, GameRes::Level() + 1, false, nullptr);
    ads->loadGift4ThisTurn(nullptr);
  }
}

pf::Sequence GameMaster::followCameraPlay() {
  pf::VirtualCamera* vc = cameraController ? cameraController->virtualCamera.get() : nullptr;
  if (!vc) co_return;
  pf::Ref<pf::VirtualCamera> cam(vc);
  float t = 0.0f;
  const float d = 1.0f;
  const float h = 10.0f;
  vc->damping = {1.0f, 1.0f, 1.0f};
  while (t < d) {
    t += time().deltaTime;
    const float a = t * (camAngle - 10.0f) / d + 10.0f;
    // Passing the running pitch ends the swing on the frame before it would overshoot, so
    // the last pose applied is just short of (camAngle, 12).
    if (a > camAngle) co_return;
    cam->transform().setLocalEulerAngles({a, 0.0f, 0.0f});
    cam->followOffset = {0.0f, t * (h - 5.0f) / d + 7.0f, cam->followOffset.z};
    co_await pf::nextFrame();
    if (!cam) co_return;
  }
  cam->transform().setLocalEulerAngles({camAngle, 0.0f, 0.0f});
  cam->followOffset = {0.0f, h, cam->followOffset.z};
}

void GameMaster::OnAlliesMoving(bool updateProgress, bool boosting) {
  if (CameraController* cam = cameraController.get()) cam->OnAlliesMoving();
  if (updateProgress) UpdateProgressBar(boosting);
}

void GameMaster::UpdateProgressBar(bool boosting) {
  const float speed =
      boosting ? Utilities::CROWD_BOOSTED_MOVING_SPEED : Utilities::CROWD_STANDARD_MOVING_SPEED;
  currentRunDistance += speed * time().dt();
  ShowProgress();
}

void GameMaster::ShowProgress() {
  UIController* ui = uiController.get();
  pf::GameObject* bar = ui ? scene().get(ui->processLevelBar) : nullptr;
  pf::GameObject* fillObj = bar ? bar->child(0) : nullptr;
  pf::UIImage* fill = fillObj ? fillObj->getComponent<pf::UIImage>() : nullptr;
  if (!fill) return;
  // With no track laid yet there is no distance to measure against: show an empty bar
  // rather than dividing by zero.
  const float mapLength = LevelController::Instance ? LevelController::Instance->mapLength : 0.0f;
  fill->setFillAmount(mapLength > 0.0f ? std::clamp(currentRunDistance / mapLength, 0.0f, 1.0f) : 0.0f);
}

void GameMaster::OnGameOver() {
  isLosewhenRun = true;
  startSequence(OpenGameOverPanel());
  gameStates = GAME_STATES::ENDGAME;
}

pf::Sequence GameMaster::OpenGameOverPanel() {
  co_await pf::waitSeconds(1.0f);
  // An ad may report several end states (a missed-callback timeout, then the real close);
  // the lose panel opens once per game over.
  auto opened = std::make_shared<bool>(false);
  pf::Ref<UIController> hud = uiController;
  auto openLosePanel = [hud, opened] {
    UIController* ui = hud.get();
    if (!ui || *opened) return;
    *opened = true;
    ui->OnGameOver();
  };
  bool shown = false;
  if (AdsHelper* ads = AdsHelper::Instance)
    shown = ads->showFull(false, GameRes::Level(), DIE_ON_ROAD_PLACEMENT, true,
                          [openLosePanel](AD_State s) {
                            if (isFullShowOver(s)) openLosePanel();
                          });
  if (!shown) openLosePanel();
}

void GameMaster::OnReset() {
  currentRunDistance = 0.0f;
  ShowProgress();  // a retry starts with an empty bar, not the last run's
  // The palette of the themes component on this object (the scene puts it here).
  ThemesController* themes = gameObject().getComponent<ThemesController>();
  if (!themes) themes = themesController.get();
  if (themes) themes->ResetColorPalette();
  if (CameraController* cam = cameraController.get()) cam->OnReset();
  if (AlliesController* crowd = alliesController.get()) crowd->Reset();
  if (AlliesMovement* move = alliesMovement.get()) move->OnReset();
  setCameraWaitPlay();
}

void GameMaster::OnBattleWon() {
  if (LevelController* level = LevelController::Instance) level->OnWinning();
}

void GameMaster::OnBattleLost() {
  if (LevelController* level = LevelController::Instance) level->OnFightingLose();
}

float GameMaster::neutralsOnTrack() const {
  return LevelController::Instance ? LevelController::Instance->totalAllyInMap : 0.0f;
}
