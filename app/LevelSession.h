#pragma once
// Whole levels played headless by the automatic player, one after another, on the store that
// is installed: the finger goes down on the menu, holds the crowd forward and steers it toward
// the neutral characters ahead; in the battle it taps the attack button where it is drawn; a
// result panels, gifts and the chest room are tapped through (app/PanelChoice.h) until the next
// level's menu shows.
//
//   pf::HeadlessRunner runner({.stepSec = 1.0f / 60.0f, .seed = 7});
//   auto game = buildGameScene(runner.scene());
//   app::LevelSession session(runner, *game);
//   app::LevelRecord r = session.playLevel();
//   std::puts(app::levelLine(r).c_str());
//
// Everything the bot does goes through the pointer, so a record depends only on the store, the
// seed and the step.
#include "platform/core/Random.h"
#include "platform/runner/HeadlessRunner.h"
#include "app/PanelChoice.h"
#include "app/Steering.h"
#include "platform/scene/ObjectRef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GameSceneParts;
class AlliesController;
class AlliesMovement;
class EndGameBattle;
namespace pf {
class Scene;
}

namespace app {

enum class LevelKind { Normal, Boss, Bonus };
enum class LevelResult { Win, LoseRoad, LoseBattle, CutOff };

const char* levelKindName(LevelKind k);
const char* levelResultName(LevelResult r);

struct FightValues {
  int damage = 0;  // one blow
  int health = 0;  // at the start of the fight
};

// One level as the player lived it.
struct LevelRecord {
  int level = 0;  // the stored level counter when the level started
  LevelKind kind = LevelKind::Normal;
  LevelResult result = LevelResult::CutOff;
  int gathered = 0;   // crowd members on arrival at the end area; on the road, the most it held
  int neutrals = 0;   // neutral characters placed on the track
  std::optional<FightValues> fighter;  // battles only
  std::optional<FightValues> boss;
  std::optional<int> plane;  // index of the score plane the boss rested on
  int goldBefore = 0;
  int goldAfter = 0;
  // What gold_after faces on the next menu: the cheapest of the three upgrades and the outfit
  // shop's price (it rises with every outfit owned).
  int nextUpgradePrice = 0;
  int nextOutfitPrice = 0;
  int keys = 0;              // chest keys held after the level
  double gameSeconds = 0.0;  // scaled game time from the start tap to the result
  int adsShown = 0;          // full-screen ads shown during the level (its menu included)
  int rewards = 0;           // rewarded ads of the level that paid
  int upgradesBought = 0;    // on the level's menu, before the start tap
  int outfitsBought = 0;
  bool chestRoom = false;    // the chest room opened after the level (three keys were held)
  std::string error;         // after a cut-off: how far the level got
};

class LevelSession;

struct LevelSessionDef {
  int64_t menuFrames = 20;       // frames the menu shows before the finger goes down
  float tapIntervalSec = 0.15f;  // between attack-button taps in the battle (real seconds)
  // A level that has not ended after this much real game time is cut off: a bug, not a result.
  float cutOffSec = 600.0f;
  float steerGain = 0.35f;        // of the gap to the target, in pixels per frame
  float maxFingerStepPx = 14.0f;  // per frame
  float lookAheadUnits = 30.0f;   // neutrals further ahead are not steered to yet
  float dangerAheadUnits = 14.0f;  // obstacles further ahead are not dodged yet
  AdPolicy ads = AdPolicy::None;
  uint32_t adSeed = 1;  // the coin tosses of AdPolicy::Random
  // On the menu, before each level: when the gold shown covers the cheapest an outfit ever
  // costs, open the outfit shop and buy (and wear) the cheapest revealed outfit whose drawn
  // price it covers, one a visit; then buy upgrades with the upgrade buttons while the gold
  // shown covers the price shown, cheapest first. With an ad policy the shop is opened anyway
  // for its GOLD tab's rewarded offer.
  bool spend = false;
  // Called after every frame of a level (tests look into the scene through it).
  std::function<void(LevelSession&)> watch;
};

class LevelSession {
public:
  // The runner and the game scene outlive the session. The scene must be on its menu (or not
  // yet have run a frame).
  LevelSession(pf::HeadlessRunner& runner, GameSceneParts& game, const LevelSessionDef& def = {});

  // Plays the current level to its result and leaves the next one on its menu (after a cut-off
  // the scene is left as it was).
  LevelRecord playLevel();

  // The same in two halves, for a look at the fight: from the menu to the first frame of the
  // fight (false when the level ended before, by death on the road or a cut-off), then on to
  // the result. With tapping off the bot leaves the attack button to the caller.
  bool runUntilFight();
  LevelRecord finishLevel();
  void setTapping(bool on) { tapping_ = on; }
  // Taps the attack button where it is drawn, once the finger is free and the last tap is a
  // moment old. True when a tap went in (it lands on the next frame).
  bool tapAttackButton();
  // Whether the player takes this rewarded offer (an ad button): decided once per showing, and
  // tapped at most once (tappedAd), so an offer that brings no ad is not tapped for ever.
  bool takesAd(const pf::GameObject& button);
  void tappedAd(const pf::GameObject& button);
  int upgradesBought() const { return upgradesBought_; }  // over the session
  int outfitsBought() const { return outfitsBought_; }

  // Gold held when the crowd reached the end area (the bonus chest pays after it).
  int goldOnArrival() const { return goldOnArrival_; }
  EndGameBattle* battle() const;  // this level's arena once the crowd reached it, else null
  pf::HeadlessRunner& runner() { return runner_; }

private:
  enum class Phase { Menu, Running, Battle, Bonus, Done };

  void beginLevel();
  bool stepLevel();  // one frame; true once the level has its result
  void runFrame();
  void waitForMenu();
  void spendOnMenu();
  void visitShop();
  bool waitForWidget(const char* name, int64_t maxFrames);
  void swipeShop(int pages);
  void waitForAdToClose();
  void tapAt(glm::vec2 p, int frames);
  void steer();
  bool resultPanelWaiting() const;
  void readBattle();
  void leaveResult();
  void press(glm::vec2 p);
  void pressStart();
  void moveFinger(glm::vec2 p);
  void release();

  pf::HeadlessRunner& runner_;
  GameSceneParts& game_;
  LevelSessionDef def_;
  glm::vec2 finger_{0.0f};
  bool fingerDown_ = false;
  bool waiting_ = false;  // the finger is off to let the way ahead clear
  int lastLevel_ = 0;     // the level played last, and whether it was lost on the road
  bool lastLostOnRoad_ = false;
  int retries_ = 0;       // times in a row this level was tried again after a road death
  bool tapping_ = true;
  float sinceTapSec_ = 0.0f;
  pf::Ref<EndGameBattle> battle_;  // this level's arena, once the crowd reached it
  int panelOpensAtStart_ = 0;
  LevelRecord rec_;
  Phase phase_ = Phase::Done;
  bool bonus_ = false;
  double startTime_ = 0.0, startReal_ = 0.0;
  double startPressReal_ = 0.0;  // when the finger last went down on the start panel
  int startTaps_ = 0;            // start presses for this level
  int goldOnArrival_ = 0;
  int upgradesBought_ = 0;
  int outfitsBought_ = 0;
  AdChoices ads_;  // the ad buttons decided while they are shown
  SteerMemory steerMemory_;
};

// One JSON object on one line, keys in a fixed order.
std::string levelLine(const LevelRecord& r);
// The closing line: counts by result, gold and level before and after, game time.
std::string summaryLine(const std::vector<LevelRecord>& records, int levelBefore, int levelAfter);

}  // namespace app
