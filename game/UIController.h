#pragma once
// UIController: owns the screen panels and decides which are visible in each phase of the
// game flow. This holds the panels the run's start and end use (menu, in-run HUD, lose panel,
// start tap area, progress bar); the result, gift, chest, shop and settings flows join it
// with their own work. Panels are scene objects set by the designers; a missing one is
// skipped.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class UIController : public pf::Component {
public:
  pf::ObjectRef settingOption;
  pf::ObjectRef ingameUI;
  pf::ObjectRef menuUI;
  pf::ObjectRef losePanel;
  pf::ObjectRef levelDisplay;
  // Run progress bar; the image on its first child is filled by the game master.
  pf::ObjectRef processLevelBar;
  pf::ObjectRef tutorial;
  // Full-screen tap area that starts a run.
  pf::ObjectRef panelStart;
  // The end battle's panel (attack button, health bars) and the stand-in for the win panel.
  pf::ObjectRef battleUI;
  pf::ObjectRef winPanel;
  // How often the end of a battle has opened its result panel (once per battle).
  int endGamePanelOpens = 0;
  // Shown while the store cannot save (a read-only or full disk, a locked or newer file): the
  // player must know that progress made now may be lost.
  pf::ObjectRef saveWarning;
  // The key counter: three slots carrying KeyDisplay.
  pf::ObjectRef keysDisplay;
  // Opens the settings panel (a ButtonController).
  pf::ObjectRef settingButton;
  static inline UIController* Instance = nullptr;  // the first one created
  // True during the short wait after a level reload; a start tap is ignored meanwhile.
  bool isWait4NewPlay = false;

  static constexpr float WAIT_AFTER_RELOAD_SEC = 0.2f;

  void OpenMenuUI();
  void BackToMenuUI() { OpenMenuUI(); }
  // The in-run HUD; called by the game master when a run starts.
  void OpenIngameUI();
  // Death on the road: the lose panel.
  void OnGameOver();
  // The end battle begins: the in-run HUD gives way to the battle panel.
  void OpenBattleUI();
  // The end battle is over: its result. Until the reward panels exist, a win shows the win
  // panel and a loss the lose panel; a tap on either goes on to the next attempt.
  void OpenEndGamePanel(bool isWin, bool isBonus);
  // Resets the scene for the next attempt and holds start taps off for a moment.
  void ReloadMap();
  void OpenSettingOptions();
  // The key counter from the stored key count ("CurrentKeyPlayer", 0 to 3).
  void DisplayCurrentKey();
  // On a wide screen (height / width below 1.4) the menu's upgrade buttons take cells sized
  // to the grid's share of the screen height, so three fit across.
  void setSafeArea();

  static constexpr float WIDE_SCREEN_RATIO = 1.4f;
  static constexpr float UPGRADE_CELL_ASPECT = 318.0f / 408.0f;

  uint32_t ticks() const override { return pf::TickUpdate; }
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

private:
  pf::GameObject* resolve(pf::ObjectRef r) const;
  void setShown(pf::ObjectRef r, bool shown) const;
  pf::Sequence waitForNewPlay();
  void showSaveWarning(bool shown);

  bool saveWarningShown_ = false;
};
