// The automatic player as a player would judge it: it takes neutrals and keeps its members, it
// spends gold in the outfit shop and on the menu's upgrade buttons, answers rewarded offers by
// its policy, the window's bot plays on through the result panels, and ten levels played
// headless leave the store holding what the lines say.
#include "app/Bot.h"
#include "app/LevelSession.h"
#include "app/RunStampede.h"
#include "crowd/AlliesController.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/OutfitShop.h"
#include "game/UIController.h"
#include "app/PlaySession.h"
#include "app/CampaignSession.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AutoPlayer : public ::testing::Test {
protected:
  ~AutoPlayer() override { close(); }

  void close() {
    session.reset();
    game = nullptr;
    runner = nullptr;
    play.reset();
    pf::setStore(nullptr);
    store.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // A fresh store at level 1 holding this much gold, and the game scene on it.
  void open(int gold, app::LevelSessionDef def = {}, uint32_t seed = 5) {
    close();
    store = std::make_unique<pf::MemoryStore>();
    pf::setStore(store.get());
    store->setInt(StoreKeys::game_res_gold, gold);
    play = apptest::openCampaign("stampede_autoplayer_", seed, dir);
    runner = &play->headless();
    game = &play->game();
    session = std::make_unique<app::LevelSession>(*runner, *game, def);
  }

  bool shownOnScreen(pf::ObjectRef r) const {
    const pf::GameObject* o = runner->scene().get(r);
    return o && o->activeInHierarchy();
  }

  int statLevels() const {
    return store->getInt(StoreKeys::ATK_Level, 1) + store->getInt(StoreKeys::DEF_Level, 1) +
           store->getInt(StoreKeys::CoinHavestLevel, 1);
  }

  std::unique_ptr<pf::MemoryStore> store;
  std::filesystem::path dir;
  std::unique_ptr<app::PlaySession> play;
  pf::HeadlessRunner* runner = nullptr;
  GameSceneParts* game = nullptr;
  std::unique_ptr<app::LevelSession> session;
};

// The first level sets rows of four neutrals across the track between pairs of blocks: a crowd
// that only weaved took 4 of 23 there. Steering to rows ahead and round the blocks, it takes
// far more and loses no member on the way.
TEST_F(AutoPlayer, OnTheFirstLevelItTakesAThirdOfTheNeutralsAndLosesNoMember) {
  size_t most = 0;
  app::LevelSessionDef def;
  def.watch = [&](app::LevelSession&) {
    if (game->crowd) most = std::max(most, game->crowd->memberCount());
  };
  open(0, def);
  const app::LevelRecord r = session->playLevel();
  EXPECT_EQ(r.result, app::LevelResult::Win);
  EXPECT_EQ(r.neutrals, 23);
  EXPECT_GE(r.gathered * 3, r.neutrals) << "gathered " << r.gathered;
  EXPECT_EQ(static_cast<size_t>(r.gathered), most) << "members were lost on the road";
}

// With --spend the player taps the cheapest upgrade it can pay, as the buttons show the prices,
// until none is affordable; without it the gold stays for the player.
TEST_F(AutoPlayer, SpendingBuysUpgradesUntilTheGoldCoversNoneAndOnlyWhenAsked) {
  for (bool spend : {false, true}) {
    SCOPED_TRACE(spend ? "spend" : "keep");
    app::LevelSessionDef def;
    def.spend = spend;
    open(3000, def);
    const int before = statLevels();
    const app::LevelRecord r = session->playLevel();
    if (!spend) {
      EXPECT_EQ(session->upgradesBought(), 0);
      EXPECT_EQ(statLevels(), before);
      EXPECT_EQ(r.goldBefore, 3000);
      continue;
    }
    EXPECT_GE(session->upgradesBought(), 3);
    EXPECT_EQ(statLevels(), before + session->upgradesBought());
    // What was left when the run started pays for none of the three.
    ASSERT_NE(game->playerStats, nullptr);
    for (StatKind k : {StatKind::Attack, StatKind::Defence, StatKind::CoinHavest})
      EXPECT_LT(r.goldBefore, game->playerStats->stat(k).goldRequire) << static_cast<int>(k);
  }
}

// With --spend the player opens the shop when the gold shown covers the cheapest outfit, looks
// through the pages from the first, buys the cheapest revealed outfit the gold pays at the price
// drawn on its tile (one a visit), wears it and goes back to the menu; the upgrades get what is
// left. Without --spend, or with too little gold, no outfit is bought.
TEST_F(AutoPlayer, SpendingBuysTheCheapestRevealedOutfitItCanPayAndWearsIt) {
  struct Case {
    const char* name;
    bool spend;
    int gold;
    const char* owned;     // "ItemOwned" before
    const char* revealed;  // "ItemOpenned" before
    const char* bought;    // nullptr: none
    int price;             // drawn on its tile
  };
  const Case cases[] = {
      {"no spending", false, 3000, "", "", nullptr, 0},
      {"a default item on the first page", true, 1150, "", "", "head1", 1000},
      {"the price rises with each owned", true, 1300, "head1+", "", "head2", 1250},
      {"a revealed item on the second page", true, 1600, "head1+head2+", "head8+", "head8", 1500},
      {"less than any outfit", true, 999, "", "", nullptr, 0},
      {"less than the price drawn", true, 1200, "head1+", "", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::LevelSessionDef def;
    def.spend = c.spend;
    open(c.gold, def);
    store->setString(StoreKeys::ItemOwned, c.owned);
    store->setString(StoreKeys::ItemOpenned, c.revealed);
    const app::LevelRecord r = session->playLevel();
    ASSERT_NE(r.result, app::LevelResult::CutOff) << r.error;
    const std::string ownedAfter = PlayerPrefsUtil::ItemOwned();
    if (!c.bought) {
      EXPECT_EQ(session->outfitsBought(), 0);
      EXPECT_EQ(r.outfitsBought, 0);
      EXPECT_EQ(ownedAfter, c.owned);
      if (!c.spend) {
        EXPECT_EQ(r.goldBefore, c.gold);
      }
      continue;
    }
    EXPECT_EQ(session->outfitsBought(), 1);
    EXPECT_EQ(r.outfitsBought, 1);
    EXPECT_EQ(ownedAfter, std::string(c.owned) + c.bought + std::string(6 - std::string(c.bought).size(), '+'));
    EXPECT_EQ(PlayerPrefsUtil::CurrentItemOutfit(), c.bought) << "bought and not worn";
    // Gold fell by the drawn price; what is left buys no upgrade (the cheapest costs 200).
    EXPECT_EQ(r.upgradesBought, 0);
    EXPECT_EQ(r.goldBefore, c.gold - c.price);
    // The shop's tile says so too, and the player is back on the menu (the level was played).
    pf::GameObject* shopObj = runner->scene().findObject("OutfitShop");
    ASSERT_NE(shopObj, nullptr);
    EXPECT_FALSE(shopObj->activeSelf()) << "the shop was left open";
    const ItemOutfit* tile = shopObj->getComponent<OutfitPanel>()->item(c.bought);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isUnlocked);
    EXPECT_TRUE(tile->isSelecting);
    EXPECT_EQ(runner->scene().get(tile->price)->getComponent<pf::UIText>()->text, "OWNED");
  }
}

// Back from a level holding three keys, the player is in the chest room: it spends the three
// keys on three chests (each pays at least 2V + 50 gold, V the coin income), takes no ad for
// more keys and skips on to the next level's menu.
TEST_F(AutoPlayer, ThreeKeysHeldAreSpentInTheChestRoom) {
  open(0);
  store->setInt(StoreKeys::CurrentKeyPlayer, 3);
  const app::LevelRecord r = session->playLevel();
  ASSERT_EQ(r.result, app::LevelResult::Win) << r.error;
  EXPECT_TRUE(r.chestRoom);
  EXPECT_EQ(r.keys, 0);
  EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 0);
  ASSERT_NE(game->playerStats, nullptr);
  const int v = game->playerStats->stat(StatKind::CoinHavest).value;
  const int winPanel = v + 20 * r.level + 100;
  EXPECT_GE(r.goldAfter - session->goldOnArrival(), winPanel + 3 * (2 * v + 50)) << app::levelLine(r);
  EXPECT_TRUE(shownOnScreen(game->ui->panelStart)) << "not back on the menu";
}

// A sheet lying over the start panel for the menu's first seconds takes every press under it,
// so the player's first start press begins no run: the player presses again, as a person whose
// tap did nothing would, and the level is played (it used to hold the finger down until the
// level was cut off).
TEST_F(AutoPlayer, AStartPressThatBeganNoRunIsPressedAgain) {
  app::LevelSessionDef def;
  def.cutOffSec = 60.0f;
  pf::ObjectRef sheet;
  double menuSince = -1.0;  // the menu's first frame on the screen
  def.watch = [&](app::LevelSession& s) {
    pf::Scene& scene = s.runner().scene();
    pf::GameObject* o = scene.get(sheet);
    if (!o || !o->activeSelf()) return;
    const pf::GameObject* start = scene.get(game->ui->panelStart);
    if (menuSince < 0.0 && start && start->activeInHierarchy()) menuSince = scene.time().unscaledTime;
    if (menuSince >= 0.0 && scene.time().unscaledTime > menuSince + 3.0) o->setActive(false);
  };
  open(0, def);
  pf::Scene& scene = runner->scene();
  pf::GameObject* start = scene.get(game->ui->panelStart);
  ASSERT_NE(start, nullptr);
  pf::Transform* canvas = start->transform().parent();
  ASSERT_NE(canvas, nullptr);
  pf::UIRect& cover = pf::addUIRect(canvas->gameObject(), "Sheet", {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  cover.stretch();
  cover.raycastTarget = true;
  sheet = cover.gameObject().ref();
  pf::log::LogCapture logs;
  const app::LevelRecord r = session->playLevel();
  EXPECT_EQ(r.result, app::LevelResult::Win) << r.error;
  EXPECT_GT(r.gathered, 1);
  EXPECT_TRUE(logs.contains("began no run")) << "the sheet never took a press";
}

// The window's bot, on a headless runner's scene: it plays the first level, taps through the
// result panels and the chest room (three keys held) as the headless player does, and starts
// the next level's run on its own.
TEST_F(AutoPlayer, TheWindowBotPlaysOnFromTheResultPanelsToTheNextRun) {
  open(0);
  store->setInt(StoreKeys::CurrentKeyPlayer, 3);
  app::BotDriver& bot = runner->scene().createObject("Bot").addComponent<app::BotDriver>();
  bot.def.holdFrames = 1 << 30;
  bot.def.steer = true;
  const UIController& ui = *game->ui;
  const int levelBefore = GameRes::Level();
  ASSERT_TRUE(runner->runUntil([&] { return app::inResultPanels(runner->scene(), ui); }, 60 * 600))
      << "the first level never came to a panel";
  EXPECT_EQ(bot.runsStarted(), 1);
  ASSERT_TRUE(runner->runUntil([&] { return bot.runsStarted() == 2; }, 60 * 120)) << "stuck after the first level";
  EXPECT_FALSE(app::inResultPanels(runner->scene(), ui));
  runner->runFrames(30);
  EXPECT_EQ(game->gameMaster->gameStates, GAME_STATES::INGAME);
  // The first level is won by this player: the run is the next level's.
  EXPECT_EQ(GameRes::Level(), levelBefore + 1);
  // The three keys went on three chests, not skipped: each paid at least 2V + 50.
  EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 0);
  const int v = game->playerStats->stat(StatKind::CoinHavest).value;
  EXPECT_GE(GameRes::Gold(), v + 20 * levelBefore + 100 + 3 * (2 * v + 50));
}

// An ad button is decided once while it is shown and tapped at most once, so an offer that
// brings no ad is never tapped for ever; shown again later, it is a new offer.
TEST_F(AutoPlayer, RewardedOffersAreTakenByThePolicyOncePerShowing) {
  struct Case {
    app::AdPolicy policy;
    bool takes;
  };
  for (const Case& c : {Case{app::AdPolicy::None, false}, Case{app::AdPolicy::All, true}}) {
    SCOPED_TRACE(app::adPolicyName(c.policy));
    app::LevelSessionDef def;
    def.ads = c.policy;
    open(0, def);
    pf::GameObject& ad = runner->scene().createObject("WatchAds");
    pf::GameObject& other = runner->scene().createObject("GetMoreKeys");
    EXPECT_EQ(session->takesAd(ad), c.takes);
    EXPECT_EQ(session->takesAd(ad), c.takes) << "asked again before the tap: the same answer";
    session->tappedAd(ad);
    EXPECT_FALSE(session->takesAd(ad)) << "tapped once already";
    ad.setActive(false);
    EXPECT_EQ(session->takesAd(other), c.takes);
    ad.setActive(true);
    EXPECT_EQ(session->takesAd(ad), c.takes) << "shown again: a new offer";
  }
  // A coin toss, the same for the same seed.
  auto tosses = [&](uint32_t seed) {
    app::LevelSessionDef def;
    def.ads = app::AdPolicy::Random;
    def.adSeed = seed;
    open(0, def);
    std::vector<pf::GameObject*> buttons;
    for (int i = 0; i < 40; ++i) buttons.push_back(&runner->scene().createObject("WatchAds"));
    std::vector<bool> taken;
    for (pf::GameObject* b : buttons) taken.push_back(session->takesAd(*b));
    return taken;
  };
  const std::vector<bool> a = tosses(9);
  EXPECT_EQ(a, tosses(9));
  EXPECT_NE(std::count(a.begin(), a.end(), true), 0);
  EXPECT_NE(std::count(a.begin(), a.end(), false), 0);
  for (const char* name : {"none", "all", "random"}) EXPECT_EQ(app::adPolicyName(*app::adPolicyNamed(name)), std::string(name));
  EXPECT_FALSE(app::adPolicyNamed("some"));
}

// ---- the executable ----

struct AutoPlayerRun : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("stampede_bot_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dataDir() const { return " --data-dir " + dir.string(); }
};

using apptest::jsonLines;

// Ten levels from a fresh store with a fixed seed, spending: normal levels, a boss every third,
// a bonus level after three wins, the chest room once three keys are held; and the store
// afterwards holds the level, gold and keys the lines printed. The store starts with two keys,
// so the first key picked up on the road opens the room.
TEST_F(AutoPlayerRun, TenLevelsFromAFreshStoreLeaveTheStoreAsTheLinesSay) {
  {
    pf::SqliteStore seeded;
    ASSERT_TRUE(seeded.open(dir / "store.db"));
    seeded.setInt(std::string(StoreKeys::CurrentKeyPlayer), 2);
  }
  // Seeds whose run picks up a key with today's steering: 6 (the room after the tenth level), 2
  // (after the ninth). Another seed changes nothing below but the last check.
  const apptest::CommandRun r =
      apptest::runStampede("play --headless --levels 10 --seed 6 --spend --json" + dataDir(), "", 600);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<nlohmann::json> lines = jsonLines(r.out);
  ASSERT_EQ(lines.size(), 11u) << r.out;
  int winsInARow = 0, wins = 0, rooms = 0, keys = 2;
  bool boss = false, bonus = false;
  for (size_t i = 0; i < 10; ++i) {
    const nlohmann::json& l = lines[i];
    ASSERT_FALSE(l.is_discarded()) << r.out;
    SCOPED_TRACE(l.dump());
    EXPECT_NE(l["result"], "cut_off");
    EXPECT_GT(l["neutrals"].get<int>(), 0);
    // Keys leave only through the chest room, which takes all three when it opens; the
    // third key opens it after its level.
    const int held = l["keys"].get<int>();
    if (l["chest_room"].get<bool>()) {
      ++rooms;
      EXPECT_EQ(held, 0) << "the room opened and the keys were not spent";
    } else {
      EXPECT_LT(held, 3) << "three keys held and no chest room";
      EXPECT_GE(held, keys) << "keys lost without a chest room";
    }
    keys = held;
    boss = boss || l["kind"] == "boss";
    if (l["kind"] == "bonus") {
      bonus = true;
      EXPECT_GE(winsInARow, 3) << "a bonus level comes after three wins";
      winsInARow = 0;
      continue;
    }
    if (l["result"] == "win") ++wins, ++winsInARow;
  }
  EXPECT_TRUE(boss);
  EXPECT_TRUE(bonus);
  EXPECT_GE(wins, 6) << "the player should progress";
  const nlohmann::json& last = lines[9];
  const nlohmann::json& summary = lines[10];
  pf::SqliteStore s;
  ASSERT_TRUE(s.open(dir / "store.db"));
  EXPECT_EQ(s.getInt(std::string(StoreKeys::game_res_level), 0), summary["level_after"].get<int>());
  EXPECT_GT(summary["level_after"].get<int>(), 6);
  EXPECT_EQ(s.getInt(std::string(StoreKeys::game_res_gold), -1), last["gold_after"].get<int>());
  EXPECT_EQ(s.getInt(std::string(StoreKeys::CurrentKeyPlayer), 0), last["keys"].get<int>());  // 0: the game's own default
  EXPECT_GE(rooms, 1) << "no key was picked up on the way: choose another seed (see above)";
}

// On this progress the menu's last paid upgrade leaves a free one offered for a video, and the
// player takes it: the video plays over the menu, and the start tap must wait for it to close
// (a tap under it started nothing, and the level stood on its menu until it was cut off).
TEST_F(AutoPlayerRun, AFreeUpgradesVideoOnTheMenuIsWatchedBeforeTheStartTap) {
  {
    pf::SqliteStore seeded;
    ASSERT_TRUE(seeded.open(dir / "store.db"));
    pf::StoreTransaction tx(seeded);
    for (auto [key, v] : {std::pair{StoreKeys::game_res_level, 7}, {StoreKeys::game_res_gold, 1777},
                          {StoreKeys::ATK_Level, 5}, {StoreKeys::DEF_Level, 4}, {StoreKeys::CoinHavestLevel, 4}})
      seeded.setInt(std::string(key), v);
    seeded.setInt("play_level_bonus", 2);
    seeded.setString("ItemOwned", "head1+head2+");
    seeded.setString("CurrentItemOutfit", "head2");
  }
  const apptest::CommandRun r =
      apptest::runStampede("play --headless --levels 1 --seed 1 --spend --policy all --json" + dataDir(), "", 300);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<nlohmann::json> lines = jsonLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0]["result"], "win") << r.out;
  EXPECT_GE(lines[0]["ads_shown"].get<int>(), 1) << r.out;
}

// --until-level stops once the store reaches the level, and says so (status 4) when its bound
// comes first.
TEST_F(AutoPlayerRun, UntilALevelStopsThereOrSaysTheBoundCameFirst) {
  const apptest::CommandRun a = apptest::runStampede("play --headless --until-level 3 --seed 5 --json" + dataDir(), "", 300);
  ASSERT_EQ(a.status, 0) << a.out;
  const std::vector<nlohmann::json> lines = jsonLines(a.out);
  ASSERT_GE(lines.size(), 3u) << a.out;
  EXPECT_EQ(lines.back()["level_after"], 3) << a.out;
  EXPECT_EQ(lines[lines.size() - 2]["result"], "win") << "it stops right after the win that reached level 3";

  const apptest::CommandRun b = apptest::runStampede("play --headless --until-level 40 --levels 1 --seed 5" + dataDir(), "", 300);
  EXPECT_EQ(b.status, 4) << b.out;
  EXPECT_NE(b.out.find("level 40 not reached in 1 levels"), std::string::npos) << b.out;
}

}  // namespace
