// The app's links between the game and the services, tried on the whole assembly a play session
// builds: the game scene, the ad facade on healthy simulated networks, the services root on a
// data folder with a loopback backend, and the links. Each test goes through a link and fails
// when that link is taken out.
#include "app/ServiceLinks.h"
#include "ads/AdsHelper.h"
#include "crowd/EndGameBattle.h"
#include "crowd/FinalBonusCtr.h"
#include "game/UIController.h"
#include "game/UpdateGameController.h"
#include "game/level/LevelController.h"
#include "services/AdjustHelper.h"
#include "services/GameHelper.h"
#include "services/Lifecycle.h"
#include "services/LogEventApi.h"
#include "services/RemoteConfig.h"

#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "crowd/Haptics.h"
#include "game/GameScene.h"
#include "game/SettingsController.h"
#include "platform/StoreTestSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/native/RecordingPlugin.h"
#include "platform/resource/Resources.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "services/AnalyticsPipeline.h"
#include "services/FIRhelper.h"
#include "services/LocalBackend.h"
#include "services/ServicesRoot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

// A region's required members, with the first level of interstitials to tell regions apart.
std::string regionRules(int fullLevelStart) {
  return R"({"typeBanner":0,"fullTotalOfday":50,"fullLevelStart":)" + std::to_string(fullLevelStart) +
         R"(,"defaultFullNumover":1,"fullDeltatime":0,"giftTotalOfday":50,"giftDeltatime":0})";
}

// A remote document holding other documents as text, as the configuration service hands them.
std::string remoteDocumentOf(const nlohmann::json& values) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [k, v] : values.items()) doc[k] = v.is_string() ? v : nlohmann::json(v.dump());
  return doc.dump();
}

struct Linked : ::testing::Test {
  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  pf::RecordingPlugin plugin;
  storetest::TempDir dir;
  LocalBackend backend;
  std::unique_ptr<AdNetworks> networks;
  std::unique_ptr<pf::HeadlessRunner> runner;
  std::unique_ptr<GameSceneParts> game;
  std::unique_ptr<ServicesRoot> services;
  std::unique_ptr<app::ServiceLinks> links;
  AdsHelper* ads = nullptr;
  std::vector<AnalyticsEvent> attribution;

  void SetUp() override {
    pf::setStore(&store);
    pf::setAudioBackend(&audio);
    pf::setNativePlugin(&plugin);
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
    MyAdsHelperBridge::isFirst = true;
    haptics::resetCounts();
    ASSERT_GT(backend.start(), 0);
  }
  void stop() {
    links.reset();
    services.reset();
    game.reset();
    runner.reset();
    networks.reset();
    FIRhelper::statusInitFir = 0;  // the next session is a new launch
  }
  void TearDown() override {
    stop();
    FIRhelper::listWaitLog.clear();
    FIRhelper::statusInitFir = 0;
    GameRes::timeStartGame = 0;
    GameRes::duarationPlayLv = 0;
    haptics::resetCounts();
    pf::setNativePlugin(nullptr);
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }

  // The session in the front ends' order; remote: the remote document, or none.
  void start(const std::string& remote = "") {
    ServicesOptions o;
    o.dataDir = dir.path();
    o.backendAddress = backend.address();
    if (!remote.empty()) {
      std::ofstream(dir / "remote.json") << remote;
      o.remoteConfig.file = (dir / "remote.json").string();
    }
    networks = AdNetworks::create({});
    runner = std::make_unique<pf::HeadlessRunner>();
    AdsObjects adObjects = addAdsObjects(runner->scene(), *networks);
    adObjects.overlay->viewer = AdsOverlay::Viewer::WatchToEnd;
    ads = adObjects.ads;
    game = buildGameScene(runner->scene());
    services = std::make_unique<ServicesRoot>(runner->scene(), o);
    links = std::make_unique<app::ServiceLinks>();
    analyticsPipeline().observer = [this](const AnalyticsEvent& e) {
      if (e.stream == "attribution") attribution.push_back(e);
    };
  }
  void frames(int n) { runner->runFrames(n); }
  // Frames with real time between them, until the backend has heard n events.
  bool backendHeard(size_t n) {
    for (int i = 0; i < 5000 && backend.records().size() < n; ++i) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return backend.records().size() >= n;
  }
  std::vector<BackendRecord> backendRecords(const std::string& path) const {
    std::vector<BackendRecord> out;
    for (const BackendRecord& r : backend.records())
      if (r.path == path) out.push_back(r);
    return out;
  }
  std::vector<std::string> attributionNames() const {
    std::vector<std::string> out;
    for (const auto& e : attribution) out.push_back(e.name);
    return out;
  }
  static std::string param(const AnalyticsEvent& e, const std::string& key) {
    for (const auto& [k, v] : e.params)
      if (k == key) return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::to_string(std::get<int64_t>(v));
    return "<none>";
  }
  bool planned(const std::string& call) const {
    return std::find(plugin.calls.begin(), plugin.calls.end(), call) != plugin.calls.end();
  }
};

// A hook nobody fills is a feature that silently does nothing: with the services root and the
// links in place, every hook between the game and the services is filled, and none outlives
// the session.
TEST_F(Linked, EveryHookIsFilledForTheSessionAndClearedAfterIt) {
  start();
  auto filled = [] {
    const RemoteConfigHooks& r = remoteConfigHooks();
    const UIController::Hooks& u = UIController::hooks;
    return std::vector<bool>{bool(AdsHelper::hooks.logAds),  bool(GameHelper::configWithRegion),
                             bool(haptics::device),          bool(EndGameBattle::hooks.logLevel),
                             bool(FinalBonusCtr::hooks.logLevel), bool(u.getGamePromo),
                             bool(u.loadIcon),               bool(u.onClickPromoGame),
                             bool(u.appReview),              bool(u.rate),
                             bool(u.trackEvent),             bool(r.adRegions),
                             bool(r.configAppOpenAd),        bool(r.changeCfUseVessaMainCB),
                             bool(r.changeFrameRate),        bool(r.parInfoArmy),
                             bool(r.parLevelMaps),           bool(r.showUpdate),
                             bool(r.typeShowAnd),            bool(r.countryCode)};
  };
  const std::vector<bool> during = filled();
  EXPECT_EQ(std::count(during.begin(), during.end(), false), 0);
  stop();
  const std::vector<bool> after = filled();
  EXPECT_EQ(std::count(after.begin(), after.end(), true), 0);
}

TEST_F(Linked, EveryStartedShowIsCountedAttributedAndLoggedAtTheBackend) {
  GameRes::Level(4);
  start();
  frames(240);  // both formats preloaded on the healthy networks
  ASSERT_TRUE(ads->isFull4Show(false, true));
  ASSERT_TRUE(ads->isGift4Show(true));
  ASSERT_TRUE(ads->showFull(false, 4, "EndLevel", false, nullptr));
  for (int i = 0; i < 3000 && ads->adsShowing(); ++i) frames(1);  // watched to its end
  ASSERT_FALSE(ads->adsShowing());
  ASSERT_EQ(ads->showGift("WatchAds", nullptr), 0);

  EXPECT_EQ(store.getInt("analy_pr_countShowAdsFull", 0), 1);
  EXPECT_EQ(store.getInt("analy_pr_countShowAdsGift", 0), 1);
  ASSERT_EQ(attributionNames(), (std::vector<std::string>{"Show_ads", "Watch_ads"}));
  // Each carries the counters as they stand after its own show.
  EXPECT_EQ(param(attribution[0], "Count_show_full"), "1");
  EXPECT_EQ(param(attribution[0], "Count_show_gift"), "0");
  EXPECT_EQ(param(attribution[1], "Count_show_gift"), "1");

  ASSERT_TRUE(backendHeard(3));  // the login and the two ad logs
  const auto logs = backendRecords("/api/logAd");
  ASSERT_EQ(logs.size(), 2u);
  const auto first = nlohmann::json::parse(logs[0].body);
  const auto second = nlohmann::json::parse(logs[1].body);
  EXPECT_EQ(first["typeAd"], "Interstitial");
  EXPECT_EQ(first["where"], "EndLevel");
  EXPECT_EQ(second["typeAd"], "Reward");
  EXPECT_EQ(second["where"], "WatchAds");
  EXPECT_EQ(second["count"].get<int>(), first["count"].get<int>() + 1);
  EXPECT_EQ(store.getInt("gameResCountAds", 0), second["count"].get<int>() + 1);

  // The attribution records are lines of the analytics file too, marked as their stream.
  std::ifstream in(dir / "analytics.jsonl");
  int attributionLines = 0;
  for (std::string line; std::getline(in, line);) {
    AnalyticsEvent e;
    if (AnalyticsFile::fromJsonLine(line, e) && e.stream == "attribution") ++attributionLines;
  }
  EXPECT_EQ(attributionLines, 2);
}

TEST_F(Linked, UpgradesAndTheTrackGameOverReachTheAttributionStream) {
  GameRes::Level(3);
  start();
  frames(2);
  GameRes::Gold(5000);
  PlayerStats::Instance->UpgradeATK();
  game->ui->OnGameOver();
  ASSERT_EQ(attributionNames(), (std::vector<std::string>{"upgrade", "fail_level", "fail_level"}));
  EXPECT_EQ(param(attribution[1], "level"), "<none>");
  EXPECT_EQ(param(attribution[2], "level"), "3");
  EXPECT_EQ(param(attribution[2], "reason"), "dead");
  EXPECT_EQ(param(attribution[2], "Count_show_full"), "0");  // the common parameters as well
}

TEST_F(Linked, TheDeviceCountryPicksTheRemoteRegionOnTheLaunchThatStoresIt) {
  struct Case {
    const char* device;  // what the plug-in answers
    int fullLevelStart;  // the rules the facade runs on afterwards
  } cases[] = {{"DE", 7}, {"FR", 4}, {"", 4}};
  std::vector<std::unique_ptr<pf::MemoryStore>> installs;  // a fresh install for each device
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    stop();
    pf::setStore(installs.emplace_back(std::make_unique<pf::MemoryStore>()).get());
    plugin.countryRequests.clear();
    start(remoteDocumentOf({{"ads_region_android",
                           nlohmann::json::parse(R"({"default":)" + regionRules(4) + R"(,"de":)" + regionRules(7) + "}")}}));
    frames(1);  // the stored country (none yet) and the remote table; the plug-in is asked
    EXPECT_EQ(ads->config().fullLevelStart, 4);
    ASSERT_EQ(plugin.countryRequests.size(), 1u);
    plugin.countryRequests[0](c.device);
    frames(1);
    EXPECT_EQ(ads->config().fullLevelStart, c.fullLevelStart);
    EXPECT_EQ(pf::store().getInt("cf_fullLevelStart", 0), c.fullLevelStart);  // the next launch starts from it
  }
  stop();
  pf::setStore(&store);
}

TEST_F(Linked, RemoteLevelDocumentsBuildTheLevelTheyName) {
  GameRes::Level(12);
  start(remoteDocumentOf({{"cf_level_maps", {{"level_13", "2003,1001,0,2011,3001"}}},
                        {"cf_level_army3", {{"level_13", {{"boss", {{"blood", 88}, {"power", 88}, {"armor", 1.5}}}}}}}}));
  frames(2);
  ASSERT_FALSE(store.getString("cf_map_level_13", "").empty());
  ASSERT_FALSE(store.getString("cf_army_level_13", "").empty());
  {
    PlayerPrefsUtil::Transaction tx;  // level 12 won: its saved track and army are done with
    GameRes::Level(13);
    PlayerPrefsUtil::MemMapgen("");
    PlayerPrefsUtil::memdataenemy("");
  }
  game->level->listCurr().clear();
  game->level->TryLevel(13, false);
  EXPECT_EQ(game->level->track.source, TrackSource::Config);
  EXPECT_EQ(game->level->listCurr().size(), 5u);
  EXPECT_EQ(PlayerPrefsUtil::MemMapgen(), "2003,1001,0,2011,3001");
  EXPECT_EQ(game->level->army.source, ArmySource::Config);
}

TEST_F(Linked, DeviceOutputsReachThePlugin) {
  store.setInt("key_config_vibrate", 2);  // anything but 0 is on
  start();
  frames(2);
  haptics::Vibrate(VibrateKind::Vib_Light);
  haptics::Vibrate(VibrateKind::Vib_Max);
  EXPECT_TRUE(planned("vibrate 100 50"));
  EXPECT_TRUE(planned("vibrate 100 200"));
  store.setInt("key_config_vibrate", 0);
  plugin.calls.clear();
  haptics::Vibrate(VibrateKind::Vib_Heavy);
  EXPECT_TRUE(plugin.calls.empty());

  // The settings panel's rating button opens the store page.
  pf::GameObject* settings = runner->scene().get(game->ui->settingOption);
  ASSERT_NE(settings, nullptr);
  settings->getComponent<SettingsController>()->Ratting();
  EXPECT_TRUE(planned("openUrl market://details?id=com.morvane.stampede"));
}

TEST_F(Linked, TheUpdatePromptOpensWithTheStoredTextsAndASafeLink) {
  start(remoteDocumentOf({{"cf_game_update_android",
                         {{"status", 2}, {"version", 105}, {"gameid", "com.morvane.stampede"}, {"title", "New arena"},
                          {"des", "Bosses wear hats"}, {"link", "javascript:alert(1)"}}}}));
  frames(2);
  UpdateGameController* prompt = UpdateGameController::Instance;
  ASSERT_NE(prompt, nullptr);
  ASSERT_TRUE(prompt->isOpen());
  EXPECT_EQ(runner->scene().get(prompt->titleText)->getComponent<pf::UIText>()->text, "New arena");
  EXPECT_EQ(runner->scene().get(prompt->desText)->getComponent<pf::UIText>()->text, "Bosses wear hats");
  EXPECT_FALSE(runner->scene().get(prompt->closeButton)->activeSelf());  // a required update
  // The unsafe link gives way to the store page of the game id.
  EXPECT_EQ(prompt->updateLink(), "market://details?id=com.morvane.stampede");
}

TEST_F(Linked, ThePromotedAppsIconComesFromThePictureCacheAndShows) {
  const std::string icon = "https://cdn.example.com/promo/icon.png";
  store.setString("cf_my_game_promo",
                  R"({"games":[{"name":"Tower","pkg":"com.example.tower","appid":"1","icon":")" + icon +
                      R"(","link":"https://play.example.com/tower","des":"d"}]})");
  start();
  std::filesystem::copy_file(std::filesystem::path(STAMPEDE_SOURCE_DIR) / "assets/UI/Coin.png",
                             SDKManager::imageCachePath(icon));
  frames(2);  // the first menu visit offers the app
  pf::GameObject* button = runner->scene().get(game->ui->btOtherGame);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->activeSelf());
  const std::string sprite = button->child(0)->child(0)->getComponent<pf::UIImage>()->sprite;
  EXPECT_EQ(sprite, SDKManager::cachedPictureSprite(icon));
  pf::Image picture;
  EXPECT_TRUE(pf::resources().readImage(sprite, picture));  // what the renderer will draw
  EXPECT_GT(picture.width, 0);
}

TEST_F(Linked, TheDeviceLanguageAndTheFacadesAppOpenTypeReachTheStore) {
  plugin.language = "es";
  start(remoteDocumentOf({{"ads_region_android", nlohmann::json::parse(R"({"default":)" + regionRules(2) + "}")}}));
  frames(2);
  EXPECT_EQ(store.getString("mem_languageCode", ""), "es");
  EXPECT_EQ(store.getInt("cf_open_ad_type", -5), ads->typeShowAnd);
}

}  // namespace
