#pragma once
// UIController: owns the screen panels and decides which are visible in each phase of the
// game flow. This holds the panels the run's start and end use (menu, in-run HUD, lose panel,
// start tap area, progress bar); the result, gift, chest, shop and settings flows join it
// with their own work. Panels are scene objects set by the designers; a missing one is
// skipped.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class UIController : public pf::Component {
public:
  pf::ObjectRef settingOption;
  pf::ObjectRef ingameUI;
  pf::ObjectRef menuUI;
  pf::ObjectRef losePanel;
  pf::ObjectRef levelDisplay;
  // A bonus level's title during its run, where a normal level shows its number.
  pf::ObjectRef bonusTitle;
  // Run progress bar; the image on its first child is filled by the game master.
  pf::ObjectRef processLevelBar;
  pf::ObjectRef tutorial;
  // Full-screen tap area that starts a run.
  pf::ObjectRef panelStart;
  // The end battle's panel (attack button, health bars).
  pf::ObjectRef battleUI;
  // The result panel of a battle or bonus stage (CheckReward), the bonus gift bar, the surprise
  // gift and the chest room.
  pf::ObjectRef winPanel;
  pf::ObjectRef bonusGiftPanel;
  pf::ObjectRef surpriseGift;
  pf::ObjectRef chestRewardPanel;
  // Hints pointing at the upgrade buttons.
  std::vector<pf::ObjectRef> tutorialUpgrade;
  // Continue buttons of result panels (open the chest-reward check) and plain back-to-menu ones.
  std::vector<pf::ObjectRef> backToMenuButtonWithCheck;
  std::vector<pf::ObjectRef> backToMenuButton;
  // Both lead from the result panel to the bonus gift.
  pf::ObjectRef continueBtn, noThanksBtn;
  // Promotion of another app: child 0/0 an image for its icon, child 1 a text for its name.
  pf::ObjectRef btOtherGame;
  // When the promotion button was last filled (ms since 1970); 0: never in this run of the app.
  int64_t timeShoPromogame = 0;
  // The gold balance the menu showed last (-1: not shown yet); more gold on the next visit
  // sends coins flying to the counter (Effects/CoinToUI).
  int goldShownInMenu = -1;
  static constexpr int MAX_FLYING_COINS = 5;
  static constexpr float COIN_SPACING_SEC = 0.12f;
  static constexpr int64_t PROMO_REFRESH_MS = 90'000;
  // How often the end of a battle has opened its result panel (once per battle).
  int endGamePanelOpens = 0;

  // What the menu asks of the services that sit outside this folder's reach (remote config,
  // store review, attribution); each does nothing until the app fills it in.
  struct Promo {
    std::string name;
    std::string iconUrl;
  };
  struct Hooks {
    std::function<std::optional<Promo>()> getGamePromo;
    // Loads the promoted app's icon (100 x 100) and hands back a picture path, later.
    std::function<void(const std::string& url, std::function<void(const std::string& sprite)>)> loadIcon;
    std::function<void()> onClickPromoGame;
    std::function<void()> appReview;
    // Opens the app's page in the store (the settings panel's rating button).
    std::function<void()> rate;
    std::function<void(const std::string& event, const std::map<std::string, std::string>& params)> trackEvent;
  };
  static inline Hooks hooks;
  // Shown while the store cannot save (a read-only or full disk, a locked or newer file): the
  // player must know that progress made now may be lost.
  pf::ObjectRef saveWarning;
  // The key counter: three slots carrying KeyDisplay.
  pf::ObjectRef keysDisplay;
  // Shown while the scene is paused (children "Panel/Resume", "Panel/Settings").
  pf::ObjectRef pausePanel;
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
  // The end battle or the bonus stage is over: the result panel with the level's gold.
  void OpenEndGamePanel(bool isWin, bool isBonus);
  // The continue buttons of the result panels: surprise gift, chest room or the next level.
  void OpenChestRewardUI();
  void OpenBonusGift() { aftershowfullendgame(); }
  void OpenBonusGiftWithAd() { aftershowfullendgame(); }
  void aftershowfullendgame();
  void BeforeOpenMenuUI();
  void onClickOtherGame();
  // The gold the result panels hand out (level L, coin-income value V).
  struct Reward {
    int bonus = 0;
    int havest = 0;
  };
  static Reward endGameReward(bool isWin, bool isBonus, int level, int coinValue);
  static Reward roadDeathReward(int level, int coinValue);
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
  void flyCoins(int gained);
  pf::GameObject* resolve(pf::ObjectRef r) const;
  void setShown(pf::ObjectRef r, bool shown) const;
  pf::Sequence waitForNewPlay();
  void showSaveWarning(bool shown);
  // Follows the scene's pause: the panel, the sounds, the settings opened from it.
  void followPause();
  void wireButtons();
  void showUpgradeTutorial();
  void askRating();
  void refreshPromotion();

  bool saveWarningShown_ = false;
  bool pauseShown_ = false;
};
