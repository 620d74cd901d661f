#include "app/LevelSession.h"

#include "ads/AdsHelper.h"
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/BattlePanel.h"
#include "crowd/EndGameBattle.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/ButtonController.h"
#include "game/ChestPanel.h"
#include "game/OutfitShop.h"
#include "game/Utilities.h"
#include "game/level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace app {

namespace {

// Frames to wait for a panel the flow has promised (the lose panel opens a second after a
// death on the road); far more than any flow needs, far less than a cut-off.
constexpr int64_t kPanelWaitFrames = 60 * 30;
// The start panel takes the press itself: a run that has not begun a second after it never
// will from that press (it met a reload's pause, or something over the panel took it).
constexpr double kStartTakenSec = 1.0;

bool shown(const pf::Scene& scene, pf::ObjectRef r) {
  const pf::GameObject* o = scene.get(r);
  return o && o->activeInHierarchy();
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

nlohmann::ordered_json fight(const std::optional<FightValues>& v) {
  if (!v) return nullptr;
  return {{"damage", v->damage}, {"health", v->health}};
}

}  // namespace

const char* levelKindName(LevelKind k) {
  switch (k) {
    case LevelKind::Normal: return "normal";
    case LevelKind::Boss: return "boss";
    case LevelKind::Bonus: return "bonus";
  }
  return "normal";
}

const char* levelResultName(LevelResult r) {
  switch (r) {
    case LevelResult::Win: return "win";
    case LevelResult::LoseRoad: return "lose_road";
    case LevelResult::LoseBattle: return "lose_battle";
    case LevelResult::CutOff: return "cut_off";
  }
  return "cut_off";
}

LevelSession::LevelSession(pf::HeadlessRunner& runner, GameSceneParts& game, const LevelSessionDef& def)
    : runner_(runner), game_(game), def_(def), ads_(def.ads, def.adSeed) {}

bool LevelSession::takesAd(const pf::GameObject& button) { return ads_.takes(runner_.scene(), button); }

void LevelSession::tappedAd(const pf::GameObject& button) { ads_.tapped(button); }

void LevelSession::tapAt(glm::vec2 p, int frames) {
  runner_.pressAt(runner_.frame() + 1, p);
  runner_.releaseAt(runner_.frame() + 2, p);
  for (int i = 0; i < frames; ++i) runFrame();
}

// The upgrade buttons show a level, and a price or FREE with the video icon; the player reads
// them and the gold counter, and taps.
void LevelSession::spendOnMenu() {
  static constexpr const char* kUpgrades[] = {"UpgradeATK", "UpgradeDEF", "UpgradeCoin"};
  if (def_.spend) visitShop();
  pf::Scene& scene = runner_.scene();
  static thread_local std::vector<pf::UiNode> nodes;
  for (int tap = 0; tap < 200; ++tap) {
    pf::layoutUi(scene, nodes);
    const int gold = GameRes::Gold();
    const pf::UiNode* pick = nullptr;
    int pickPrice = 0;
    for (const pf::UiNode& n : nodes) {
      if (std::none_of(std::begin(kUpgrades), std::end(kUpgrades), [&](const char* k) { return n.object->name == k; }))
        continue;
      const auto* b = n.object->getComponent<pf::UIButton>();
      if (!b || !b->enabled() || !b->interactable || !n.interactable || !n.object->activeInHierarchy() ||
          n.object->childCount() < 5)
        continue;
      const auto* icon = n.object->child(3)->getComponent<pf::UIImage>();
      const auto* price = n.object->child(4)->getComponent<pf::UIText>();
      if (icon && icon->sprite == "UI/Video") {
        if (takesAd(*n.object)) {
          pick = &n;
          break;
        }
        continue;
      }
      if (!def_.spend || !price) continue;
      const int cost = std::atoi(price->text.c_str());
      if (cost <= 0 || cost > gold) continue;
      if (!pick || cost < pickPrice) {
        pick = &n;
        pickPrice = cost;
      }
    }
    if (!pick) return;
    const int goldBefore = GameRes::Gold();
    tappedAd(*pick->object);
    tapAt((pick->min + pick->max) * 0.5f, 3);
    // A free upgrade plays its video over the menu: watched to its end before the next tap.
    if (pickPrice == 0) waitForAdToClose();
    if (GameRes::Gold() < goldBefore) ++upgradesBought_;
    // A tap that bought nothing (the price was stale) ends the shopping for this menu.
    else if (pickPrice > 0) return;
  }
}

namespace {

const pf::UiNode* widgetNamed(const std::vector<pf::UiNode>& nodes, std::string_view name) {
  for (const pf::UiNode& n : nodes) {
    if (n.object->name != name || !n.interactable || !n.object->activeInHierarchy()) continue;
    const auto* b = n.object->getComponent<pf::UIButton>();
    if (b && b->enabled() && b->interactable) return &n;
  }
  return nullptr;
}

const pf::GameObject* childNamed(const pf::GameObject& o, std::string_view name) {
  for (size_t i = 0; i < o.childCount(); ++i)
    if (o.child(i)->name == name) return o.child(i);
  return nullptr;
}

// An outfit tile as the player sees it: a lock while hidden, a price or "OWNED" under the
// icon, a frame round the one worn.
struct TileLook {
  const pf::UiNode* node = nullptr;
  bool hidden = true, owned = false, worn = false;
  int price = 0;
};

TileLook lookAt(const pf::UiNode& n) {
  TileLook t;
  t.node = &n;
  const pf::GameObject* lock = childNamed(*n.object, "Lock");
  const pf::GameObject* frame = childNamed(*n.object, "Selected");
  const pf::GameObject* price = childNamed(*n.object, "Price");
  t.hidden = lock && lock->activeSelf();
  t.worn = frame && frame->activeSelf();
  const auto* text = price && price->activeSelf() ? price->getComponent<pf::UIText>() : nullptr;
  if (!text) t.hidden = true;
  else if (text->text == "OWNED") t.owned = true;
  else t.price = std::atoi(text->text.c_str());
  return t;
}

// The tiles on the page in view: those whose middle the shop's mask does not cut away.
std::vector<TileLook> tilesInView(const std::vector<pf::UiNode>& nodes) {
  std::vector<TileLook> out;
  for (const pf::UiNode& n : nodes) {
    if (!n.object->getComponent<ItemOutfit>() || !n.object->activeInHierarchy()) continue;
    const glm::vec2 mid = (n.min + n.max) * 0.5f;
    if (n.contains(mid)) out.push_back(lookAt(n));
  }
  return out;
}

// The page dots: how many, and which one is lit (from 0; -1 without dots).
std::pair<int, int> shopPage(const std::vector<pf::UiNode>& nodes) {
  for (const pf::UiNode& n : nodes) {
    if (n.object->name != "Dots") continue;
    int lit = -1;
    for (size_t i = 0; i < n.object->childCount(); ++i)
      if (const auto* img = n.object->child(i)->getComponent<pf::UIImage>(); img && img->sprite == "UI/DotOn")
        lit = static_cast<int>(i);
    return {static_cast<int>(n.object->childCount()), lit};
  }
  return {0, -1};
}

}  // namespace

bool LevelSession::waitForWidget(const char* name, int64_t maxFrames) {
  static thread_local std::vector<pf::UiNode> nodes;
  for (int64_t i = 0; i < maxFrames; ++i) {
    pf::layoutUi(runner_.scene(), nodes);
    if (widgetNamed(nodes, name)) return true;
    runFrame();
  }
  return false;
}

void LevelSession::waitForAdToClose() {
  // The offer may take a moment to open; once open, the viewer watches it to its end.
  int64_t i = 0;
  for (; i < 60 && !fullScreenAdShown(); ++i) runFrame();
  for (; i < kPanelWaitFrames && fullScreenAdShown(); ++i) runFrame();
  runner_.runFrames(5);
}

// A sideways swipe across the shop's pages, toward the next pages (pages > 0) or back: along
// the middle of the page view, where the gap between the rows of tiles is.
void LevelSession::swipeShop(int pages) {
  static thread_local std::vector<pf::UiNode> nodes;
  pf::layoutUi(runner_.scene(), nodes);
  const auto view = std::find_if(nodes.begin(), nodes.end(), [](const pf::UiNode& n) {
    return n.object->getComponent<SwipeMenu>() && n.object->activeInHierarchy();
  });
  if (view == nodes.end()) return;
  const float y = (view->min.y + view->max.y) * 0.5f;
  const float a = view->min.x + 0.85f * (view->max.x - view->min.x);
  const float b = view->min.x + 0.15f * (view->max.x - view->min.x);
  const float from = pages > 0 ? a : b, to = pages > 0 ? b : a;
  const int64_t start = runner_.frame() + 1, end = start + 12;
  runner_.dragAt(start, end, [=](float t) { return glm::vec2{from + (to - from) * t, y}; });
  runner_.releaseAt(end + 1, {to, y});
  // The page turns over half a second once the finger lifts.
  for (int i = 0; i < 13 + 45; ++i) runFrame();
}

// The shop from the menu, by taps only: open it, take the GOLD tab's offer if the policy does,
// look through the pages from the first for the cheapest revealed outfit the gold shown pays,
// buy it (a purchase puts it on), make sure it is worn, and back to the menu.
void LevelSession::visitShop() {
  const bool mayTakeAd = def_.ads != AdPolicy::None;
  if (GameRes::Gold() < OutfitPanel::BASE_PRICE && !mayTakeAd) return;
  pf::Scene& scene = runner_.scene();
  static thread_local std::vector<pf::UiNode> nodes;
  pf::layoutUi(scene, nodes);
  const pf::UiNode* open = widgetNamed(nodes, "ShopButton");
  if (!open) return;
  tapAt(tapPoint(*open), 3);
  // The sections and the back button show a moment after the shop opens.
  if (!waitForWidget("Back", 120)) {
    pf::log::error("checkplay: the outfit shop showed no way back; shopping skipped");
    return;
  }
  const auto tapWidget = [&](const char* name) {
    pf::layoutUi(scene, nodes);
    const pf::UiNode* n = widgetNamed(nodes, name);
    if (n) tapAt(tapPoint(*n), 3);
    return n != nullptr;
  };
  if (mayTakeAd && tapWidget("GOLD")) {
    pf::layoutUi(scene, nodes);
    if (const pf::UiNode* ad = widgetNamed(nodes, "WatchAd"); ad && takesAd(*ad->object)) {
      tappedAd(*ad->object);
      tapAt(tapPoint(*ad), 3);
      waitForAdToClose();
    }
    tapWidget("OUTFITS");
  }
  pf::layoutUi(scene, nodes);
  // Back to the first page, then page by page until an outfit is bought or none is left.
  for (int i = 0; i < 8 && shopPage(nodes).second > 0; ++i) {
    swipeShop(-1);
    pf::layoutUi(scene, nodes);
  }
  for (int page = 0; page < 8; ++page) {
    const int gold = GameRes::Gold();
    const TileLook* pick = nullptr;
    const std::vector<TileLook> tiles = tilesInView(nodes);
    for (const TileLook& t : tiles)
      if (!t.hidden && !t.owned && t.price > 0 && t.price <= gold && (!pick || t.price < pick->price)) pick = &t;
    if (pick) {
      const pf::ObjectRef tileRef = pick->node->object->ref();
      tapAt(tapPoint(*pick->node), 3);
      if (GameRes::Gold() < gold) {
        ++outfitsBought_;
        pf::layoutUi(scene, nodes);
        const auto bought = std::find_if(nodes.begin(), nodes.end(),
                                         [&](const pf::UiNode& n) { return n.object->ref() == tileRef; });
        if (bought != nodes.end() && !lookAt(*bought).worn) tapAt(tapPoint(*bought), 3);  // put it on
      }
      break;
    }
    const auto [pages, lit] = shopPage(nodes);
    if (lit < 0 || lit + 1 >= pages) break;
    swipeShop(1);
    pf::layoutUi(scene, nodes);
  }
  tapWidget("Back");
}

EndGameBattle* LevelSession::battle() const { return battle_.get(); }

void LevelSession::runFrame() {
  runner_.runFrames(1);
  sinceTapSec_ += runner_.scene().time().unscaledDeltaTime;
  if (def_.watch && phase_ != Phase::Done) def_.watch(*this);
}

void LevelSession::press(glm::vec2 p) {
  finger_ = p;
  fingerDown_ = true;
  runner_.pressAt(runner_.frame() + 1, p);
}

// The finger goes down on the start panel where no other widget takes it; each try after the
// first goes to the next such place.
void LevelSession::pressStart() {
  pf::Scene& scene = runner_.scene();
  const pf::Screen screen = scene.screen();
  static constexpr float kHeights[] = {0.35f, 0.5f, 0.2f, 0.65f, 0.8f};
  static constexpr float kAcross[] = {0.5f, 0.25f, 0.75f};
  std::vector<glm::vec2> free;
  for (float y : kHeights)
    for (float x : kAcross) {
      const glm::vec2 p{screen.width * x, screen.height * y};
      if (!pf::topmostInputAt(scene, p)) free.push_back(p);
    }
  const glm::vec2 at = free.empty() ? glm::vec2{screen.width * 0.5f, screen.height * 0.35f}
                                    : free[static_cast<size_t>(startTaps_) % free.size()];
  ++startTaps_;
  startPressReal_ = scene.time().unscaledTime;
  press(at);
}

void LevelSession::moveFinger(glm::vec2 p) {
  finger_ = p;
  runner_.moveAt(runner_.frame() + 1, p);
}

void LevelSession::release() {
  if (!fingerDown_) return;
  fingerDown_ = false;
  runner_.releaseAt(runner_.frame() + 1, finger_);
}

void LevelSession::waitForMenu() {
  // The first frame lays the level; after a reload the HUD holds start taps off for a moment.
  const pf::Scene& scene = runner_.scene();
  for (int64_t i = 0; i < kPanelWaitFrames; ++i) {
    const GameMaster* gm = game_.gameMaster;
    const UIController* ui = game_.ui;
    // An ad over the menu takes the taps: the start tap waits for it to close.
    if (runner_.frame() > 0 && gm && gm->gameStates == GAME_STATES::MENU && ui && !ui->isWait4NewPlay &&
        shown(scene, ui->panelStart) && !fullScreenAdShown())
      break;
    runFrame();
  }
  runner_.runFrames(def_.menuFrames);
}

void LevelSession::beginLevel() {
  ads_.forget();  // a new level's panels are new offers
  // The facade's running counts, read again after the level: the ads of this level, the menu's
  // free upgrade before it included.
  const AdsHelper* ads = AdsHelper::Instance;
  const int adsBefore = ads ? ads->adsShownCount() : 0;
  const int rewardsBefore = ads ? ads->rewardsPaidCount() : 0;
  waitForMenu();
  const int upgradesBefore = upgradesBought_, outfitsBefore = outfitsBought_;
  if (def_.spend || def_.ads != AdPolicy::None) {
    spendOnMenu();
    waitForMenu();
  }
  pf::Scene& scene = runner_.scene();
  rec_ = LevelRecord{};
  rec_.adsShown = -adsBefore;
  rec_.rewards = -rewardsBefore;
  rec_.upgradesBought = upgradesBought_ - upgradesBefore;
  rec_.outfitsBought = outfitsBought_ - outfitsBefore;
  rec_.level = GameRes::Level();
  // The same level again after dying on its road: the player tries it more carefully.
  retries_ = (rec_.level == lastLevel_ && lastLostOnRoad_) ? retries_ + 1 : 0;
  rec_.goldBefore = GameRes::Gold();
  bonus_ = PlayerPrefsUtil::memIdxbonusMap() > -2;
  if (bonus_) {
    rec_.kind = LevelKind::Bonus;
  } else if (game_.level) {
    const auto& units = game_.level->army.ListEnemys;
    const bool boss = std::any_of(units.begin(), units.end(), [](const auto& u) { return u.typeEnemy == 1; });
    rec_.kind = boss ? LevelKind::Boss : LevelKind::Normal;
  }
  rec_.neutrals = game_.level ? static_cast<int>(game_.level->totalAllyInMap) : 0;
  if (bonus_) {
    // A bonus track keeps no count of its own: the ones standing on it.
    rec_.neutrals = 0;
    const pf::GameObject* crowdObj = game_.crowd ? &game_.crowd->gameObject() : nullptr;
    for (const pf::GameObject* n : scene.findObjectsWithTag(Utilities::NEUTRAL_CHAR_TAG)) {
      const pf::Transform* up = n->transform().parent();
      if (n->activeInHierarchy() && !(up && &up->gameObject() == crowdObj)) ++rec_.neutrals;
    }
  }
  battle_ = nullptr;
  panelOpensAtStart_ = game_.ui ? game_.ui->endGamePanelOpens : 0;
  steerMemory_ = {};  // a new track: nothing watched, no wait
  waiting_ = false;
  startTaps_ = 0;
  pressStart();
  startTime_ = scene.time().time;
  startReal_ = scene.time().unscaledTime;
  phase_ = Phase::Menu;
}

bool LevelSession::stepLevel() {
  pf::Scene& scene = runner_.scene();
  const GameMaster& gm = *game_.gameMaster;
  if (scene.time().unscaledTime - startReal_ > def_.cutOffSec) {
    // Say where it stuck: the state, and the crowd's place against the track's length.
    const pf::GameObject* lead = game_.crowd ? game_.crowd->CenterChar() : nullptr;
    const char* state = gm.gameStates == GAME_STATES::MENU     ? "menu"
                        : gm.gameStates == GAME_STATES::INGAME ? "running"
                                                               : "at the end";
    rec_.error = fmt::format("did not end after {:.0f} s of game time ({}, crowd at z {:.1f} of a {:.1f} track)",
                             scene.time().unscaledTime - startReal_, state,
                             lead ? lead->transform().position().z : 0.0f,
                             game_.level ? game_.level->mapLength : 0.0f);
    pf::log::error("checkplay: level {} {}; cut off", rec_.level, rec_.error);
    release();
    rec_.result = LevelResult::CutOff;
    phase_ = Phase::Done;
    return true;
  }
  runFrame();
  switch (phase_) {
    case Phase::Menu:
      if (gm.gameStates == GAME_STATES::INGAME) {
        phase_ = Phase::Running;
      } else if (scene.time().unscaledTime - startPressReal_ > kStartTakenSec) {
        // As a player whose tap did nothing: lift, wait for the menu to take taps, tap again.
        const pf::GameObject* under = pf::topmostInputAt(scene, finger_);
        pf::log::warn("checkplay: level {}: the start press at ({:.0f}, {:.0f}) began no run ({}); pressing again",
                      rec_.level, finger_.x, finger_.y,
                      fullScreenAdShown()                        ? "an ad is on the screen"
                      : game_.ui && game_.ui->isWait4NewPlay     ? "the menu was not taking taps yet"
                      : !game_.ui || !shown(scene, game_.ui->panelStart) ? "no start panel"
                      : under                                    ? under->name.c_str()
                                                                 : "nothing over it");
        release();
        waitForMenu();
        pressStart();
      }
      break;
    case Phase::Running:
      if (game_.crowd) rec_.gathered = std::max(rec_.gathered, static_cast<int>(game_.crowd->memberCount()));
      if (gm.gameStates != GAME_STATES::ENDGAME) {
        steer();
        break;
      }
      release();
      if (gm.isLosewhenRun) {
        rec_.result = LevelResult::LoseRoad;
        // The lose panel opens after the death's interstitial; the player taps it to try again.
        for (int64_t i = 0; i < kPanelWaitFrames && !shown(scene, game_.ui->losePanel); ++i) runFrame();
        phase_ = Phase::Done;
      } else {
        rec_.gathered = game_.crowd ? static_cast<int>(game_.crowd->memberCount()) : 0;
        goldOnArrival_ = GameRes::Gold();
        phase_ = bonus_ ? Phase::Bonus : Phase::Battle;
      }
      break;
    case Phase::Battle:
      readBattle();
      if (tapping_) tapAttackButton();
      if (resultPanelWaiting()) phase_ = Phase::Done;
      break;
    case Phase::Bonus:
      if (resultPanelWaiting()) {
        rec_.result = LevelResult::Win;
        phase_ = Phase::Done;
      }
      break;
    case Phase::Done: break;
  }
  return phase_ == Phase::Done;
}

LevelRecord LevelSession::finishLevel() {
  while (phase_ != Phase::Done) stepLevel();
  pf::Scene& scene = runner_.scene();
  rec_.gameSeconds = round2(scene.time().time - startTime_);
  // After a cut-off the scene is left as it stands, for whoever looks into it.
  if (rec_.result != LevelResult::CutOff) leaveResult();
  // Gold and keys after the result panels and the chest room have paid (and taken keys).
  rec_.goldAfter = GameRes::Gold();
  rec_.keys = PlayerPrefsUtil::CurrentKeyPlayer();
  if (const PlayerStats* stats = PlayerStats::Instance) {
    rec_.nextUpgradePrice = std::min({stats->playerATK.goldRequire, stats->playerHP.goldRequire,
                                      stats->playerCoinHavest.goldRequire});
    rec_.nextOutfitPrice = OutfitPanel::PRICE_STEP * static_cast<int>(stats->itemsOwned.size()) + OutfitPanel::BASE_PRICE;
  }
  if (const AdsHelper* ads = AdsHelper::Instance) {
    rec_.adsShown += ads->adsShownCount();
    rec_.rewards += ads->rewardsPaidCount();
  } else {
    rec_.adsShown = rec_.rewards = 0;  // no ad objects in this scene
  }
  return rec_;
}

LevelRecord LevelSession::playLevel() {
  beginLevel();
  const LevelRecord r = finishLevel();
  lastLevel_ = r.level;
  lastLostOnRoad_ = r.result == LevelResult::LoseRoad;
  return r;
}

bool LevelSession::runUntilFight() {
  beginLevel();
  while (!stepLevel()) {
    const EndGameBattle* b = battle_.get();
    if (b && b->battleState == BattleState::Battle) return true;
  }
  return false;
}

// The finger plans one sideways shift of the whole crowd (members keep their places, so the
// crowd moves as a block): the shift that keeps the most members out of the deadly volumes
// ahead (where a moving one will be when the crowd gets there) and takes the most neutrals
// further ahead, the nearer the more. Neutrals just out of reach still pull a little, so the
// crowd heads for a row before it is close. With nothing to weigh it weaves.
void LevelSession::steer() {
  if (!game_.crowd || !game_.movement || (!fingerDown_ && !waiting_)) return;
  pf::Scene& scene = runner_.scene();
  const SteerLook look{.lookAheadUnits = def_.lookAheadUnits,
                       .dangerAheadUnits = def_.dangerAheadUnits,
                       .steerGain = def_.steerGain,
                       .maxFingerStepPx = def_.maxFingerStepPx,
                       .careful = retries_ % 2 == 1};
  const float step = steerFingerStep(scene, *game_.crowd, *game_.movement, look, steerMemory_);
  switch (fingerAction(steerMemory_, waiting_)) {
    case FingerAction::Lift: release(); return;
    case FingerAction::PutDown: press(finger_); return;
    case FingerAction::Move: break;
  }
  const float w = static_cast<float>(scene.screen().width);
  moveFinger({std::clamp(finger_.x + step, 0.04f * w, 0.96f * w), finger_.y});
}

bool LevelSession::tapAttackButton() {
  pf::Scene& scene = runner_.scene();
  // The finger that held the crowd forward lifts first.
  if (fingerDown_) {
    release();
    return false;
  }
  if (sinceTapSec_ < def_.tapIntervalSec) return false;
  // The button is the battle panel's own, and hidden for most of the battle (the walk in, the
  // blows landing): while it is, no layout can find it, so none is made.
  if (const BattlePanel* panel = BattlePanel::Instance; panel && &panel->scene() == &scene)
    if (const pf::UIButton* own = panel->attackBtn.get(); own && !own->gameObject().activeInHierarchy()) return false;
  static thread_local std::vector<pf::UiNode> nodes;
  pf::layoutUi(scene, nodes);
  for (const pf::UiNode& n : nodes) {
    if (n.object->name != BattlePanel::ATTACK_BUTTON_NAME) continue;
    const pf::UIButton* b = n.object->getComponent<pf::UIButton>();
    if (!b || !b->enabled() || !b->interactable || !n.interactable) return false;
    // Down on the next frame, up on the one after: the button clicks on the release.
    const glm::vec2 at = (n.min + n.max) * 0.5f;
    runner_.pressAt(runner_.frame() + 1, at);
    runner_.releaseAt(runner_.frame() + 2, at);
    sinceTapSec_ = 0.0f;
    return true;
  }
  return false;
}

bool LevelSession::resultPanelWaiting() const {
  const UIController* ui = game_.ui;
  return ui && ui->endGamePanelOpens > panelOpensAtStart_;
}

void LevelSession::readBattle() {
  LevelRecord& rec = rec_;
  if (!battle_) battle_ = runner_.scene().findComponent<EndGameBattle>();
  const EndGameBattle* b = battle_.get();
  if (!b) return;
  // The fight's values are fixed at its set-up; a win clears the stored boss values after.
  if (b->maxHpPlayer > 0.0f && !rec.fighter) {
    rec.fighter = FightValues{b->maxPlayerDamage, static_cast<int>(b->maxHpPlayer)};
    rec.boss = FightValues{b->bossDamage, static_cast<int>(b->maxHpEnemy)};
  }
  if (b->restedPlane >= 0) rec.plane = b->restedPlane;
  rec.result = b->isWin ? LevelResult::Win : LevelResult::LoseBattle;
}

void LevelSession::leaveResult() {
  release();
  runFrame();
  UIController* ui = game_.ui;
  if (!ui) return;
  pf::Scene& scene = runner_.scene();
  // The player goes through the panels: keys are spent on chests, ad buttons as the policy
  // says, then continue, skip or try again, whichever the panel offers, tapped where drawn.
  const auto inPanels = [&] { return inResultPanels(scene, *ui); };
  static thread_local std::vector<pf::UiNode> nodes;
  for (int64_t i = 0; i < kPanelWaitFrames * 4 && inPanels(); ++i) {
    runFrame();
    if (shown(scene, ui->chestRewardPanel)) rec_.chestRoom = true;
    if (sinceTapSec_ < def_.tapIntervalSec || fullScreenAdShown()) continue;
    pf::layoutUi(scene, nodes);
    const pf::UiNode* best = choosePanelButton(scene, nodes, ads_);
    if (!best) continue;
    const glm::vec2 at = tapPoint(*best);
    tappedAd(*best->object);
    runner_.pressAt(runner_.frame() + 1, at);
    runner_.releaseAt(runner_.frame() + 2, at);
    sinceTapSec_ = 0.0f;
  }
  if (inPanels()) {
    pf::log::error("checkplay: level {}: the result panels offered no way on; back to the menu", rec_.level);
    ui->ReloadMap();
    ui->OpenMenuUI();
  }
  // The panels end in the menu with the next level laid out.
  if (!inPanels() && !shown(scene, ui->panelStart)) {
    ui->ReloadMap();
    ui->OpenMenuUI();
  }
}

std::string levelLine(const LevelRecord& r) {
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["kind"] = levelKindName(r.kind);
  j["result"] = levelResultName(r.result);
  j["gathered"] = r.gathered;
  j["neutrals"] = r.neutrals;
  j["fighter"] = fight(r.fighter);
  j["boss"] = fight(r.boss);
  j["plane"] = r.plane ? nlohmann::ordered_json(*r.plane) : nlohmann::ordered_json(nullptr);
  j["gold_before"] = r.goldBefore;
  j["gold_after"] = r.goldAfter;
  j["next_upgrade_price"] = r.nextUpgradePrice;
  j["next_outfit_price"] = r.nextOutfitPrice;
  j["keys"] = r.keys;
  j["game_seconds"] = r.gameSeconds;
  j["ads_shown"] = r.adsShown;
  j["rewards"] = r.rewards;
  j["upgrades_bought"] = r.upgradesBought;
  j["outfits_bought"] = r.outfitsBought;
  j["chest_room"] = r.chestRoom;
  if (r.result == LevelResult::CutOff) j["error"] = "cut off: the level " + r.error;
  return j.dump();
}

std::string summaryLine(const std::vector<LevelRecord>& records, int levelBefore, int levelAfter) {
  int counts[4] = {0, 0, 0, 0};
  double seconds = 0.0;
  for (const LevelRecord& r : records) {
    ++counts[static_cast<int>(r.result)];
    seconds += r.gameSeconds;
  }
  nlohmann::ordered_json j;
  j["summary"] = true;
  j["levels"] = records.size();
  j["win"] = counts[static_cast<int>(LevelResult::Win)];
  j["lose_road"] = counts[static_cast<int>(LevelResult::LoseRoad)];
  j["lose_battle"] = counts[static_cast<int>(LevelResult::LoseBattle)];
  j["cut_off"] = counts[static_cast<int>(LevelResult::CutOff)];
  j["level_before"] = levelBefore;
  j["level_after"] = levelAfter;
  j["gold_before"] = records.empty() ? 0 : records.front().goldBefore;
  j["gold_after"] = records.empty() ? 0 : records.back().goldAfter;
  j["game_seconds"] = round2(seconds);
  return j.dump();
}

}  // namespace app
