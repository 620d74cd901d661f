/*
 * Switches the screen panels as the game moves between menu, run, pause and results, and works out
 * the gold that the result panels are given. Buttons are wired in awake, start opens the menu, and
 * update polls the store, the pause flag and the pointer, turning a press on the visible start
 * area into a run. A finished run or battle fills its panel before showing it; the continue
 * buttons then lead through gift or chest back to the menu and a level reload. The phase is shared
 * through GameMaster's gameStates, while progress counters live in PlayerPrefsUtil. Panel
 * references are resolved at each use and singletons are null-checked, so an absent one is
 * skipped.
 */
#include "game/UIController.h"

#include "game/CameraController.h"
#include "game/ButtonController.h"
#include "game/GameMaster.h"
#include "game/KeyDisplay.h"
#include "game/LocalizedText.h"
#include "game/SettingsController.h"
#include "game/HudStyle.h"
#include "game/RewardPanels.h"
#include "crowd/AudioManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Clock.h"
#include "platform/ui/UIImage.h"
#include "progression/PlayerStats.h"
#include "game/level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/template/Instantiate.h"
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

namespace {
// Assigning CallFunc replaces whatever action the button had, so the last wiring of a button wins.
// A reference that does not resolve, or an object without a ButtonController, is passed over
// silently.
void onTap(pf::Scene& scene, pf::ObjectRef ref, std::function<void()> action) {
  if (pf::GameObject* b = scene.get(ref))
    if (auto* button = b->getComponent<ButtonController>()) button->CallFunc = std::move(action);
}
}  // namespace

// Runs once from awake, so a button added to the lists later gets no action. The offers on the
// result and gift panels are wired here too, because those buttons belong to components on the
// panels rather than to this class.
void UIController::wireButtons() {
  pf::Scene& s = scene();
  onTap(s, settingButton, [this] { OpenSettingOptions(); });
  onTap(s, noThanksBtn, [this] { OpenBonusGiftWithAd(); });
  onTap(s, continueBtn, [this] { OpenBonusGift(); });
  onTap(s, btOtherGame, [this] { onClickOtherGame(); });
  for (pf::ObjectRef r : backToMenuButtonWithCheck) onTap(s, r, [this] { OpenChestRewardUI(); });
  // Comes after the loop for the buttons with the chest check: a button placed in both lists would
  // end up going straight to the menu.
  for (pf::ObjectRef r : backToMenuButton) onTap(s, r, [this] { BeforeOpenMenuUI(); });
  // The panels' own offers.
  if (pf::GameObject* w = resolve(winPanel))
    if (auto* check = w->getComponent<CheckReward>()) onTap(s, check->watchAdsButton, [check] { check->WatchAdsToGetBonus(); });
  if (pf::GameObject* g = resolve(bonusGiftPanel))
    if (auto* gift = g->getComponent<BonusGiftPanel>()) onTap(s, gift->watchAdsButton, [gift] { gift->WatchAdToGetItem(); });
  if (pf::GameObject* g = resolve(surpriseGift))
    if (auto* gift = g->getComponent<SurpriseGiftPanel>()) onTap(s, gift->WatchAds, [gift] { gift->WatchAdsToOpenGift(); });
}

// The close action of the settings panel is decided when it is tapped, not here: the same panel
// serves the menu and the pause, and only the pause flag at that moment tells which one to return
// to.
void UIController::awake() {
  pf::claimInstance(Instance, this);
  wireButtons();
  if (pf::GameObject* panel = resolve(settingOption))
    if (auto* settings = panel->getComponent<SettingsController>())
      settings->onClose = [this] {
        // Opened from the pause panel: back to it, the run still under it.
        if (scene().isPaused())
          setShown(settingOption, false);
        else
          BackToMenuUI();
      };
  // Resume only clears the scene's pause flag. Hiding the panel and resuming the sounds follow in
  // followPause, so pausing from elsewhere takes the same path.
  if (pf::GameObject* pause = resolve(pausePanel)) {
    pf::Scene* s = &scene();
    if (pf::GameObject* b = pause->find("Panel/Resume"))
      if (auto* button = b->getComponent<ButtonController>()) button->CallFunc = [s] { s->setPaused(false); };
    // Shows the settings over the pause panel without going through OpenSettingOptions, which
    // would set the game state to MENU and hide the HUD of the run that is still waiting
    // underneath.
    if (pf::GameObject* b = pause->find("Panel/Settings"))
      if (auto* button = b->getComponent<ButtonController>())
        button->CallFunc = [this] { setShown(settingOption, true); };
  }
}

// Acts only when the scene's flag differs from pauseShown_, so the sounds are paused or resumed
// once per change and not on every frame.
void UIController::followPause() {
  const bool paused = scene().isPaused();
  if (paused == pauseShown_) return;
  pauseShown_ = paused;
  setShown(pausePanel, paused);
  if (paused)
    pf::audio().pauseAll();
  else
    pf::audio().resumeAll();
  // The settings opened from the pause go with it, unless the menu is what is under it.
  if (!paused && GameMaster::Instance && GameMaster::Instance->gameStates != GAME_STATES::MENU)
    setShown(settingOption, false);
}

void UIController::onDestroy() { pf::releaseInstance(Instance, this); }

// The warning is switched off directly because saveWarningShown_ starts as false: if the scene
// left the object active, showSaveWarning(false) would see no change and leave it on screen.
void UIController::start() {
  if (pf::GameObject* w = resolve(saveWarning)) w->setActive(false);
  setSafeArea();
  OpenMenuUI();
}

// The remembered flag limits panel changes to the frames where the answer flips, although update
// calls this every frame.
void UIController::showSaveWarning(bool shown) {
  if (shown == saveWarningShown_) return;
  saveWarningShown_ = shown;
  setShown(saveWarning, shown);
}

void UIController::update() {
  // The store may lose or regain its file at any time (it retries by itself): one cheap
  // question per frame, no file access.
  showSaveWarning(!pf::store().canSave());
  followPause();
  if (pauseShown_) return;  // no run starts under the pause panel
  // The start panel is one full-screen tap area: the press itself starts the run, so the
  // finger that tapped is already holding the crowd forward.
  const pf::Pointer& pointer = scene().input().pointer();
  // isWait4NewPlay is set by ReloadMap, so a press made right after a reload is dropped instead of
  // starting the next run.
  if (!pointer.down || isWait4NewPlay) return;
  // A tap on a button of the menu (settings, shop) is that button's, not a start.
  if (pointer.overUI) return;
  pf::GameObject* start = resolve(panelStart);
  // Visibility of panelStart is the gate for starting: a flow that must block a start, such as the
  // settings or a result panel, hides it. Being active itself is not enough; its parents must be
  // active as well.
  if (start && start->activeInHierarchy() && GameMaster::Instance) GameMaster::Instance->ClickToStartGame();
}

pf::GameObject* UIController::resolve(pf::ObjectRef r) const { return scene().get(r); }

void UIController::setShown(pf::ObjectRef r, bool shown) const {
  if (pf::GameObject* o = resolve(r)) o->setActive(shown);
}

// Brings every panel to its menu state whichever flow it is called from, and saves the player's
// data on the way. It does not rebuild the level; callers coming from a finished attempt call
// ReloadMap afterwards.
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
  // A stored bonus index of -1 or more counts as a bonus level and shows its title; below -1 the
  // label is the word for level followed by the number. OpenIngameUI uses the same threshold, so
  // change both together.
  if (pf::GameObject* label = resolve(levelDisplay))
    if (auto* text = label->getComponent<pf::UIText>())
      text->text = PlayerPrefsUtil::memIdxbonusMap() >= -1 ? langText(LangKeys::bonuslevel)
                                                           : langText(LangKeys::level) + std::to_string(GameRes::Level());
  setShown(menuUI, true);
  DisplayCurrentKey();
  // Must come before showUpgradeTutorial, which hides this hint again when the upgrade hints take
  // its place.
  setShown(tutorial, true);
  setShown(settingOption, false);
  setShown(ingameUI, false);
  setShown(losePanel, false);
  setShown(battleUI, false);
  setShown(winPanel, false);
  setShown(chestRewardPanel, false);
  setShown(bonusGiftPanel, false);
  setShown(surpriseGift, false);
  if (PlayerStats* stats = PlayerStats::Instance) {
    stats->SaveData();
    stats->UpdateDisplay();
  }
  showUpgradeTutorial();
  askRating();
  refreshPromotion();
  // Compares with the balance at the previous opening of the menu. From 500 to 750 sends coins for
  // 250; a lower balance sends none and is just remembered. The first opening finds -1 and only
  // records the balance.
  const int gold = GameRes::Gold();
  if (goldShownInMenu >= 0 && gold > goldShownInMenu) flyCoins(gold - goldShownInMenu);
  goldShownInMenu = gold;
}

// Integer division, then a clamp to 1..5: 50 gold gives 1 coin, 250 gives 2, 1200 gives 5. With
// 0.12 s spacing the fifth coin appears 0.48 s after the first.
void UIController::flyCoins(int gained) {
  pf::GameObject* menu = resolve(menuUI);
  if (!menu) return;
  // One coin per 100 gold (at least one), a few at most, one after another from the centre.
  const int count = std::clamp(gained / 100, 1, MAX_FLYING_COINS);
  // The coins are created later, so each callback looks up this controller and the menu again
  // through the reference. Coins still due when the menu has been hidden are dropped.
  pf::Ref<UIController> self = this;
  for (int i = 0; i < count; ++i)
    invoke("flyCoin", COIN_SPACING_SEC * static_cast<float>(i), [self] {
      UIController* ui = self.get();
      pf::GameObject* m = ui ? ui->resolve(ui->menuUI) : nullptr;
      if (!m || !m->activeInHierarchy()) return;
      pf::InstantiateOptions at;
      at.parent = m;
      pf::instantiate(ui->scene(), "Effects/CoinToUI", at);
    });
}

// The stored step decides: at 1 with enough gold for the attack upgrade the hints appear and the
// step becomes 2, so they are shown once; at 1 with too little gold it falls back to 0 and they
// are hidden. Above level 9 nothing changes.
void UIController::showUpgradeTutorial() {
  if (GameRes::Level() > 9) return;
  const int gold = GameRes::Gold();
  const int price = PlayerStats::Instance ? PlayerStats::Instance->playerATK.goldRequire : 0;
  if (PlayerPrefsUtil::TutorialUpgrade() == 1 && PlayerStats::Instance && gold >= price) {
    for (pf::ObjectRef r : tutorialUpgrade) setShown(r, true);
    setShown(tutorial, false);
    PlayerPrefsUtil::TutorialUpgrade(2);
  }
  // The step is read again here, so a step just moved to 2 above does not enter this branch.
  if (PlayerPrefsUtil::TutorialUpgrade() == 1 && gold < price) {
    PlayerPrefsUtil::TutorialUpgrade(0);
    for (pf::ObjectRef r : tutorialUpgrade) setShown(r, false);
  }
}

// Runs at each menu opening, so the stored flag is what keeps a prompt from repeating on the same
// level. With prompt levels 5 and 12, level 5 sets the flag, level 11 clears it and level 12 can
// ask again.
void UIController::askRating() {
  const int level = GameRes::Level();
  if ((level == PlayerPrefsUtil::levelShowRating1() || level == PlayerPrefsUtil::levelShowRating2()) &&
      PlayerPrefsUtil::isShowRate() == 0) {
    PlayerPrefsUtil::isShowRate(1);
    if (hooks.appReview) hooks.appReview();
  }
  // The first prompt is spent; the second may show when its level comes.
  if (PlayerPrefsUtil::levelShowRating2() == level + 1) PlayerPrefsUtil::isShowRate(0);
}

// The button is hidden first and reappears only when a new icon arrives. A menu opening less than
// 90 seconds after the last accepted promotion therefore leaves it hidden.
void UIController::refreshPromotion() {
  setShown(btOtherGame, false);
  const int64_t now = pf::clock().nowMs();
  if (timeShoPromogame > 0 && now - timeShoPromogame < PROMO_REFRESH_MS) return;
  const std::optional<Promo> promo = hooks.getGamePromo ? hooks.getGamePromo() : std::nullopt;
  if (!promo) return;
  timeShoPromogame = now;
  if (!hooks.loadIcon) return;
  pf::Ref<UIController> self = this;
  const std::string name = promo->name;
  // The icon may arrive after the scene has changed, so the controller and button are resolved
  // again inside the callback. The name is captured by value because the local promotion is gone
  // by then.
  hooks.loadIcon(promo->iconUrl, [self, name](const std::string& sprite) {
    UIController* ui = self.get();
    pf::GameObject* b = ui ? ui->resolve(ui->btOtherGame) : nullptr;
    if (!b) return;
    b->setActive(true);
    if (pf::GameObject* frame = b->child(0))
      if (pf::GameObject* icon = frame->child(0))
        if (auto* img = icon->getComponent<pf::UIImage>()) img->sprite = sprite;
    if (pf::GameObject* label = b->child(1))
      if (auto* t = label->getComponent<pf::UIText>()) t->text = name;
  });
}

// Asks for the promotion again at the tap, so a click is reported only while there still is one.
void UIController::onClickOtherGame() {
  if (!hooks.getGamePromo || !hooks.getGamePromo()) return;
  if (hooks.onClickPromoGame) hooks.onClickPromoGame();
  setShown(btOtherGame, false);
}

// The menu makes the start area visible, and ReloadMap sets its wait flag within the same call, so
// update cannot start a run between the two steps.
void UIController::BeforeOpenMenuUI() {
  OpenMenuUI();
  ReloadMap();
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
  setShown(bonusTitle, PlayerPrefsUtil::memIdxbonusMap() >= -1);
}

// Level 5 with coin value 100: a normal win gives bonus 100 and havest 200, a bonus stage win 100
// and 400, a loss 80 and 160. The loss is 80 percent of the normal win, and isBonus does not alter
// it. Multiplying before dividing keeps the integer percentages from collapsing to zero.
UIController::Reward UIController::endGameReward(bool isWin, bool isBonus, int level, int coinValue) {
  if (isWin) return {coinValue, isBonus ? level * 40 + 200 : level * 20 + 100};
  return {coinValue * 80 / 100, (level * 1600 + 8000) / 100};
}

// 30 percent of a normal win: level 5 with coin value 100 gives bonus 30 and havest (3000 + 3000)
// / 100 = 60.
UIController::Reward UIController::roadDeathReward(int level, int coinValue) {
  return {coinValue * 30 / 100, (level * 600 + 3000) / 100};
}

// The visible lose panel is itself the mark that this death was paid, so it has to be shown in the
// same call that sets the reward.
void UIController::OnGameOver() {
  pf::GameObject* lose = resolve(losePanel);
  // One consolation per death: a second report of the same game over pays nothing.
  if (lose && lose->activeInHierarchy()) {
    pf::log::warn("checkplay: the lose panel is already open; not paid twice");
    return;
  }
  const int level = GameRes::Level();
  FIRhelper::logEvent(fmt::format("level_{:03}_dead", level));
  const int v = PlayerStats::Instance ? PlayerStats::Instance->playerCoinHavest.value : 0;
  const Reward r = roadDeathReward(level, v);
  if (auto* panel = lose ? lose->getComponent<LosePanel>() : nullptr) panel->SetReward(r.bonus, r.havest);
  setShown(ingameUI, false);
  setShown(menuUI, false);
  setShown(panelStart, false);
  setShown(losePanel, true);
  if (hooks.trackEvent) {
    hooks.trackEvent("fail_level", {});
    hooks.trackEvent("fail_level", {{"level", std::to_string(level)}, {"reason", "dead"}});
  }
}

// Hides the result panels, then takes one of three ways out: the surprise gift, the menu with a
// reloaded level, or the chest room. Only the middle one reloads here; the other two return with
// their panel open.
void UIController::OpenChestRewardUI() {
  if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::MENU;
  setShown(ingameUI, false);
  setShown(losePanel, false);
  setShown(winPanel, false);
  setShown(bonusGiftPanel, false);
  setShown(surpriseGift, false);
  setShown(battleUI, false);
  setShown(chestRewardPanel, false);
  // A skin is opened only when the gift progress stands at zero or below and the cycle is past 2;
  // cycle 3 opens "head2".
  const int gift = rewards::giftCycle();
  if (PlayerPrefsUtil::ProcessGiftBonus() <= 0 && gift > 2 && PlayerStats::Instance)
    PlayerStats::Instance->OpenSkin("head" + std::to_string(gift - 1));
  if (GameMaster* gm = GameMaster::Instance) gm->isLosewhenRun = false;
  PlayerStats* stats = PlayerStats::Instance;
  // The flag is cleared before the panel opens, so pressing continue on the gift comes back here
  // and goes on to the key check instead of showing the gift again.
  if (stats && stats->currentSurpriseGift == 1) {
    stats->currentSurpriseGift = 0;
    setShown(menuUI, false);
    setShown(panelStart, false);
    setShown(surpriseGift, true);
    return;
  }
  int keys = PlayerPrefsUtil::CurrentKeyPlayer();
  if (keys < 0 || keys > 3) {
    pf::log::warn("checkplay: stored key count {} is out of range; using {}", keys, std::clamp(keys, 0, 3));
    keys = std::clamp(keys, 0, 3);
    PlayerPrefsUtil::CurrentKeyPlayer(keys);
  }
  // The chest room needs all three keys. Without its panel the player is sent to the menu, as
  // otherwise no panel would be left on screen.
  if (keys < 3 || !resolve(chestRewardPanel)) {
    OpenMenuUI();
    ReloadMap();
    return;
  }
  setShown(levelDisplay, false);
  setShown(processLevelBar, false);
  setShown(menuUI, false);
  setShown(panelStart, false);
  setShown(chestRewardPanel, true);
}

void UIController::aftershowfullendgame() {
  if (AudioManager* audio = AudioManager::Instance) audio->Stop("FireworksApplause");
  setShown(losePanel, false);
  setShown(winPanel, false);
  setShown(ingameUI, false);
  setShown(menuUI, false);
  setShown(panelStart, false);
  setShown(bonusGiftPanel, true);
}

// Prepares the level first and resets the game master after it, then holds off start taps for
// WAIT_AFTER_RELOAD_SEC.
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

// Like OnGameOver, it uses the visible panel as the guard against paying twice, and fills in
// title, button text and gold before the panel is shown.
void UIController::OpenEndGamePanel(bool isWin, bool isBonus) {
  pf::GameObject* win = resolve(winPanel);
  if (win && win->activeInHierarchy()) {
    pf::log::warn("checkplay: the result panel is already open; not paid twice");
    return;
  }
  ++endGamePanelOpens;
  if (GameMaster* gm = GameMaster::Instance) gm->endgameStates = ENDGAME_STATES::PRE_BATTLE;
  setShown(battleUI, false);
  setShown(ingameUI, false);
  setShown(menuUI, false);
  setShown(panelStart, false);
  const int v = PlayerStats::Instance ? PlayerStats::Instance->playerCoinHavest.value : 0;
  const Reward r = endGameReward(isWin, isBonus, GameRes::Level(), v);
  if (auto* check = win ? win->getComponent<CheckReward>() : nullptr) {
    // Every result has its title: the level complete, the fighter knocked out, the bonus missed.
    if (pf::GameObject* t = resolve(check->winTitle)) {
      t->setActive(true);
      if (auto* text = t->getComponent<LocalizedText>())
        text->set(isWin ? LangKeys::levelComplete : isBonus ? LangKeys::levelFailed : LangKeys::battleLost);
      if (auto* text = t->getComponent<pf::UIText>())
        text->color = isWin ? glm::vec4(1.0f, 0.86f, 0.25f, 1.0f) : glm::vec4(1.0f, 0.42f, 0.32f, 1.0f);
      if (pf::GameObject* confetti = t->transform().parent() ? t->transform().parent()->gameObject().find("Confetti") : nullptr)
        confetti->setActive(isWin);
    }
    // The skip button's text follows the result too: a win declines the offer, a missed bonus
    // continues, a lost battle tries again.
    if (pf::GameObject* skip = resolve(check->skipButton))
      if (pf::GameObject* label = skip->find("Label"))
        if (auto* text = label->getComponent<LocalizedText>())
          text->set(isWin ? LangKeys::nothanks : isBonus ? LangKeys::continueText : LangKeys::tryAgain);
    setShown(check->skipButton, true);
    check->SetReward(r.bonus, r.havest);
  }
  setShown(winPanel, true);
}

// The menu route to the settings. The MENU state set here also makes followPause leave the panel
// open when a pause ends.
void UIController::OpenSettingOptions() {
  if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::MENU;
  setShown(settingOption, true);
  setShown(panelStart, false);  // the prompt would show at the panel's sides
  setShown(menuUI, false);
  setShown(ingameUI, false);
}

void UIController::DisplayCurrentKey() {
  pf::GameObject* keys = resolve(keysDisplay);
  if (!keys) return;
  const int k = PlayerPrefsUtil::CurrentKeyPlayer();
  // displayKeys reports false for a count it cannot show; only then is the stored value clamped,
  // written back and drawn again. A stored 7 becomes 3, a stored -2 becomes 0.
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
  // Protects the ratio below from a division by zero while the screen has no size yet.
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
  // Dividing by h / w reduces this to span times the screen width. On a 1200 x 1600 screen (ratio
  // 1.33) a span of 0.2 gives 240 pixels; at a canvas scale of 2 the cell is 120 high and about
  // 93.5 wide.
  const float a = span * h / (h / w);
  const auto* canvas = gameObject().getComponentInParent<pf::UICanvas>();
  const float k = canvas ? canvas->scaleFactor({w, h}) : 1.0f;
  // Layout sizes are in canvas units, so screen pixels are divided by the canvas scale; a scale of
  // zero or less leaves the value as it is.
  const float cell = k > 0.0f ? a / k : a;
  grid->cellSize = {cell * UPGRADE_CELL_ASPECT, cell};
}
