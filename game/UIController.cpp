#include "game/UIController.h"

#include "game/CameraController.h"
#include "game/ButtonController.h"
#include "game/GameMaster.h"
#include "game/KeyDisplay.h"
#include "game/SettingsController.h"
#include "game/HudStyle.h"
#include "game/level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/LanguageKeys.h"
#include "progression/PlayerPrefsUtil.h"
#include "services/FIRhelper.h"

#include <fmt/format.h>

#include <algorithm>

void UIController::awake() {
  pf::claimInstance(Instance, this);
  if (pf::GameObject* b = resolve(settingButton))
    if (auto* button = b->getComponent<ButtonController>()) button->CallFunc = [this] { OpenSettingOptions(); };
  if (pf::GameObject* panel = resolve(settingOption))
    if (auto* settings = panel->getComponent<SettingsController>()) settings->onClose = [this] { BackToMenuUI(); };
}

void UIController::onDestroy() { pf::releaseInstance(Instance, this); }

void UIController::start() {
  if (pf::GameObject* w = resolve(saveWarning)) w->setActive(false);
  setSafeArea();
  OpenMenuUI();
}

void UIController::showSaveWarning(bool shown) {
  if (shown == saveWarningShown_) return;
  saveWarningShown_ = shown;
  setShown(saveWarning, shown);
}

void UIController::update() {
  // The store may lose or regain its file at any time (it retries by itself): one cheap
  // question per frame, no file access.
  showSaveWarning(!pf::store().canSave());
  // The start panel is one full-screen tap area: the press itself starts the run, so the
  // finger that tapped is already holding the crowd forward.
  const pf::Pointer& pointer = scene().input().pointer();
  if (!pointer.down) return;
  // Until the result panels exist, a tap on the lose panel goes straight to the next attempt.
  pf::GameObject* lose = resolve(losePanel);
  pf::GameObject* win = resolve(winPanel);
  if ((lose && lose->activeInHierarchy()) || (win && win->activeInHierarchy())) {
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
  DisplayCurrentKey();
  setShown(tutorial, true);
  setShown(settingOption, false);
  setShown(ingameUI, false);
  setShown(losePanel, false);
  setShown(battleUI, false);
  setShown(winPanel, false);
}

void UIController::OpenIngameUI() {
  setShown(tutorial, false);
  DisplayCurrentKey();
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

void UIController::OpenBattleUI() {
  setShown(ingameUI, false);
  setShown(levelDisplay, false);
  setShown(processLevelBar, false);
  setShown(battleUI, true);
}

void UIController::OpenEndGamePanel(bool isWin, bool /*isBonus*/) {
  ++endGamePanelOpens;
  setShown(battleUI, false);
  setShown(isWin ? winPanel : losePanel, true);
}

void UIController::OpenSettingOptions() {
  if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::MENU;
  setShown(settingOption, true);
  setShown(menuUI, false);
  setShown(ingameUI, false);
}

void UIController::DisplayCurrentKey() {
  pf::GameObject* keys = resolve(keysDisplay);
  if (!keys) return;
  const int k = PlayerPrefsUtil::CurrentKeyPlayer();
  if (displayKeys(*keys, k)) return;
  // A count outside 0..3 is a damaged store: show and keep the nearest valid count, so a
  // later key pickup or the chest room works from a sound value.
  const int repaired = std::clamp(k, 0, 3);
  pf::log::warn("checkplay: stored key count {} is out of range; using {}", k, repaired);
  PlayerPrefsUtil::CurrentKeyPlayer(repaired);
  displayKeys(*keys, repaired);
}

void UIController::setSafeArea() {
  const pf::Screen& s = scene().screen();
  if (s.width <= 0 || s.height <= 0) return;
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  if (h / w >= WIDE_SCREEN_RATIO) return;
  // "GroupBtUpdate" under the main menu, wherever the menu sits under the canvas.
  pf::GameObject* group = gameObject().find("MainMenu/GroupBtUpdate");
  if (pf::GameObject* menu = resolve(menuUI); !group && menu) group = menu->find("GroupBtUpdate");
  auto* grid = group ? group->getComponent<pf::UIGridLayoutGroup>() : nullptr;
  auto* rect = group ? group->getComponent<pf::UIRect>() : nullptr;
  if (!grid || !rect) return;
  // The grid's height on screen (its anchor span of the screen height), in canvas pixels.
  const float span = rect->anchorMax.y - rect->anchorMin.y;
  const float a = span * h / (h / w);
  const auto* canvas = gameObject().getComponentInParent<pf::UICanvas>();
  const float k = canvas ? canvas->scaleFactor({w, h}) : 1.0f;
  const float cell = k > 0.0f ? a / k : a;
  grid->cellSize = {cell * UPGRADE_CELL_ASPECT, cell};
}
