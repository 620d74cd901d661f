#include "game/UIController.h"

#include "game/CameraController.h"
#include "game/GameMaster.h"
#include "game/HudStyle.h"
#include "game/level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/LanguageKeys.h"
#include "progression/PlayerPrefsUtil.h"
#include "services/FIRhelper.h"

#include <fmt/format.h>

void UIController::awake() { pf::claimInstance(Instance, this); }

void UIController::onDestroy() { pf::releaseInstance(Instance, this); }

void UIController::start() { OpenMenuUI(); }

void UIController::update() {
  // The start panel is one full-screen tap area: the press itself starts the run, so the
  // finger that tapped is already holding the crowd forward.
  const pf::Pointer& pointer = scene().input().pointer();
  if (!pointer.down) return;
  // Until the result panels exist, a tap on the lose panel goes straight to the next attempt.
  pf::GameObject* lose = resolve(losePanel);
  if (lose && lose->activeInHierarchy()) {
    ReloadMap();
    OpenMenuUI();
    return;
  }
  // A tap on a button of the menu (settings, shop) is that button's, not a start.
  if (pointer.overUI) return;
  pf::GameObject* start = resolve(panelStart);
  if (start && start->activeInHierarchy() && GameMaster::Instance) GameMaster::Instance->ClickToStartGame();
}

pf::GameObject* UIController::resolve(pf::ObjectRef r) const { return scene().get(r); }

void UIController::setShown(pf::ObjectRef r, bool shown) const {
  if (pf::GameObject* o = resolve(r)) o->setActive(shown);
}

void UIController::OpenMenuUI() {
  GameMaster* gm = GameMaster::Instance;
  if (gm) {
    gm->gameStates = GAME_STATES::MENU;
    if (pf::GameObject* light = scene().get(gm->directionLight))
      light->transform().setEulerAngles({55.0f, -60.0f, 0.0f});
    if (CameraController* cam = gm->cameraController.get())
      if (pf::GameObject* target = scene().get(cam->followingTarget))
        target->transform().setPosition(glm::vec3(0.0f));
    gm->canOpenGift = true;
  }
  setShown(panelStart, true);
  setShown(processLevelBar, true);
  setShown(levelDisplay, true);
  if (pf::GameObject* bar = resolve(processLevelBar))
    if (auto* ends = bar->getComponent<LevelBarLabels>()) ends->refresh();
  if (pf::GameObject* label = resolve(levelDisplay))
    if (auto* text = label->getComponent<pf::UIText>())
      text->text = PlayerPrefsUtil::memIdxbonusMap() >= -1 ? langText(LangKeys::bonuslevel)
                                                           : langText(LangKeys::level) + std::to_string(GameRes::Level());
  setShown(menuUI, true);
  setShown(tutorial, true);
  setShown(settingOption, false);
  setShown(ingameUI, false);
  setShown(losePanel, false);
}

void UIController::OpenIngameUI() {
  setShown(tutorial, false);
  if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::INGAME;
  setShown(settingOption, false);
  setShown(menuUI, false);
  setShown(ingameUI, true);
  // The level label belongs to normal levels; a bonus level has no number to show.
  setShown(levelDisplay, PlayerPrefsUtil::memIdxbonusMap() < -1);
}

void UIController::OnGameOver() {
  FIRhelper::logEvent(fmt::format("level_{:03}_dead", GameRes::Level()));
  setShown(losePanel, true);
}

void UIController::ReloadMap() {
  if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::MENU;
  if (LevelController* level = LevelController::Instance) level->Prepe4Play();
  if (GameMaster* gm = GameMaster::Instance) gm->OnReset();
  isWait4NewPlay = true;
  startSequence(waitForNewPlay());
}

pf::Sequence UIController::waitForNewPlay() {
  co_await pf::waitSeconds(WAIT_AFTER_RELOAD_SEC);
  isWait4NewPlay = false;
}
