/*
 * Passes remote configuration documents through parseRemoteDocument and parserConfig and checks
 * what reaches the store, the PlayerPrefsUtil getters and the hooks. The fixture replaces the
 * hooks with recorders, so a test can see both that a hook was called and what it was given. A
 * document is applied as a whole or not at all, and several tests depend on that. The later tests
 * cover the stored update prompt, which is read without a document, and the parsing of whole
 * numbers from text.
 */
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"
#include "progression/PlayerPrefsUtil.h"
#include "services/RemoteConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct RemoteConfigTest : ::testing::Test {
  pf::MemoryStore store;
  pf::ManualClock clock{1'700'000'000'000};
  RemoteConfigHooks saved;
  std::vector<RegionAdsConfig> regions;
  int regionCalls = 0;
  std::vector<AppOpenPluginConfig> appOpen;
  std::vector<std::string> armies, maps;
  // Counts calls to the hook; it does not hold a frame rate.
  int frameRate = 0;
  std::vector<int> updates;  // status of each prompt shown

  void SetUp() override {
    pf::setStore(&store);
    pf::setClock(&clock);
    saved = remoteConfigHooks();
    auto& h = remoteConfigHooks();
    // Emptied first, so hooks this fixture does not set cannot carry over from earlier code.
    h = {};
    h.adRegions = [this](const std::vector<RegionAdsConfig>& t) {
      regions = t;
      ++regionCalls;
    };
    h.configAppOpenAd = [this](const AppOpenPluginConfig& c) { appOpen.push_back(c); };
    h.parInfoArmy = [this](const std::string& t) { armies.push_back(t); };
    h.parLevelMaps = [this](const std::string& t) { maps.push_back(t); };
    h.changeFrameRate = [this] { ++frameRate; };
    h.showUpdate = [this](int, int status, const std::string&, const std::string&, const std::string&,
                          const std::string&) { updates.push_back(status); };
    // Fixes the device's country, so the "vn" entry of the region table is the one whose values
    // are stored.
    h.countryCode = [] { return std::string("vn"); };
  }
  void TearDown() override {
    // The recorders capture this fixture, so the saved hooks must be back before it is destroyed.
    remoteConfigHooks() = saved;
    pf::setClock(nullptr);
    pf::setStore(nullptr);
  }
  // Returns true only when the text parses and every value is accepted. EXPECT is used because
  // ASSERT cannot return from a bool function, and the && keeps an empty result from being
  // dereferenced.
  bool apply(const std::string& doc) {
    auto values = parseRemoteDocument(doc);
    EXPECT_TRUE(values.has_value()) << doc;
    return values && parserConfig(*values);
  }
};

// Some numbers are written as text ("20", "15") to show that both forms are read. "default" has
// only the basic members, while "vn" also sets the optional ones.
const char* kRegions = R"({
  "default": {"typeBanner":0,"fullTotalOfday":20,"fullLevelStart":2,"defaultFullNumover":1,
              "fullDeltatime":30,"giftTotalOfday":10,"giftDeltatime":"20"},
  "vn": {"typeBanner":1,"fullTotalOfday":"15","fullLevelStart":3,"defaultFullNumover":2,
         "fullDeltatime":45,"giftTotalOfday":5,"giftDeltatime":60,"step_show_full":"cir:1,2#re:0",
         "interval_showfull":"1,5,2;6,10,3","Sdk_version_show_banner":24,"cf_show_splash_wait":4,
         "cf_open_ad_showat":1,"cf_open_ad_deltime":90,"cf_increase_power_bar":1.5,
         "cf_delta_load_show_full":7,"cf_open_ad_level_show":5}
})";

TEST_F(RemoteConfigTest, EveryGroupReachesTheStoreAndTheLiveObjects) {
  nlohmann::json doc;
  doc["ads_region_android"] = kRegions;  // a text holding JSON, as the service delivers it
  doc["cf_PFS_And_High"] = 60;
  doc["per_get_key_gift"] = "35";
  doc["LvShowRate1"] = 4;
  doc["cf_type_battle"] = 2;
  doc["cf_level_army0"] = "army zero";
  // An empty army text is passed over, so the hook is called for entries 0 and 4 only.
  doc["cf_level_army3"] = "";
  doc["cf_level_army4"] = "army four";
  doc["cf_level_maps"] = "{\"level_1\":\"x\"}";
  doc["cf_bonus_gold_first"] = 500;
  doc["cf_sensitivity_Android"] = 50;
  doc["cf_move_hoz_Android"] = 1;
  // The value is given in hundredths: 300 would be 3.0, which is then held to the upper limit of
  // 2.0.
  doc["cf_max_dx_move1_Android"] = 300;
  doc["level_show_request_IDFA_iOS"] = 6;
  // The prompt is again a text holding JSON. Status 2 with a version above this app's makes the
  // hook fire once.
  doc["cf_game_update_android"] = R"({"status":2,"version":105,"gameid":"com.example","title":"New","des":"d","link":"https://example.com/app"})";
  doc["cf_my_game_promo_android"] = R"({"games":[{"name":"A \"quoted\"","pkg":"com.a","icon":"https://i/a.png","link":"","des":"x"}]})";
  ASSERT_TRUE(apply(doc.dump()));

  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].region, "default");
  EXPECT_EQ(regions[1].region, "vn");
  // The document's delays are multiplied by 1000: 45 becomes 45000, and the text "20" in the
  // default region becomes 20000.
  EXPECT_EQ(regions[1].fullDeltatime, 45000);
  EXPECT_EQ(regions[0].giftDeltatime, 20000);
  // The device's region is what the store carries into the next launch.
  EXPECT_EQ(store.getInt("cf_fullDeltatime", 0), 45000);
  // The "vn" entry gives 15 as text and "default" gives 20, so this value also proves which region
  // was stored.
  EXPECT_EQ(store.getInt("cf_fullTotalOfday", 0), 15);
  EXPECT_EQ(store.getString("cf_step_full", ""), "cir:1,2#re:0");
  EXPECT_EQ(store.getString("cf_fullNumover", ""), "1,5,2;6,10,3");
  EXPECT_EQ(store.getInt("android_build_ver_show_bn", 0), 24);
  EXPECT_EQ(store.getInt("cf_wait_splash", 0), 4);
  EXPECT_EQ(store.getInt("cf_open_ad_level_show", 0), 5);
  EXPECT_FLOAT_EQ(PlayerPrefsUtil::IncreasePowerBar(), 1.5f);
  EXPECT_EQ(PlayerPrefsUtil::deltaShowAdDeath(), 7);
  ASSERT_EQ(appOpen.size(), 1u);  // only the region that set a show-at configures the plug-in
  EXPECT_EQ(appOpen[0].showAt, 1);
  EXPECT_EQ(appOpen[0].minDeltaTime, 90);
  // The document does not set this member, so it stays at 0.
  EXPECT_EQ(appOpen[0].showFirstOpen, 0);

  EXPECT_EQ(store.getInt("cf_PFS_And_High", 0), 60);
  // The hook is called once for the whole document.
  EXPECT_EQ(frameRate, 1);
  EXPECT_EQ(PlayerPrefsUtil::PerGetKeyAndGift(), 35);
  EXPECT_EQ(PlayerPrefsUtil::levelShowRating1(), 4);
  EXPECT_EQ(PlayerPrefsUtil::TypeBattleFight(), 2);
  EXPECT_EQ(armies, (std::vector<std::string>{"army zero", "army four"}));
  EXPECT_EQ(maps.size(), 1u);
  EXPECT_EQ(store.getInt("Bonus_Gold_First", 0), 500);
  EXPECT_EQ(PlayerPrefsUtil::sensitivity(), 50);
  EXPECT_EQ(PlayerPrefsUtil::IsMoveFollowATouch(), 1);
  EXPECT_FLOAT_EQ(PlayerPrefsUtil::maxMoveWhen1(), 2.0f);
  EXPECT_EQ(store.getInt("lv_show_request_idfa", 0), 6);

  EXPECT_EQ(updates, std::vector<int>{2});
  EXPECT_EQ(store.getInt("update_status", 0), 2);
  EXPECT_EQ(store.getString("update_link", ""), "https://example.com/app");
  // The list is written out as JSON again, so the quotes in the name must survive being escaped
  // and parsed a second time.
  const auto kept = nlohmann::json::parse(store.getString("cf_my_game_promo", ""));
  EXPECT_EQ(kept["games"][0]["name"], "A \"quoted\"");
  EXPECT_EQ(kept["games"][0]["pkg"], "com.a");
}

// The cases sit on, just past and well inside the limits: sensitivity 30 to 80, minimum velocity 5
// to 12, maximum velocity 12 to 20, and the move distance 0.25 to 2.0 after division by 100. For
// example 150 gives 1.5, while 10 would give 0.1 and is raised to 0.25.
TEST_F(RemoteConfigTest, SteeringValuesAreClamped) {
  struct Case {
    const char* key;
    int value;
    float want;
  } cases[] = {
      {"cf_sensitivity_Android", 100, 80}, {"cf_sensitivity_Android", 10, 30}, {"cf_sensitivity_Android", 81, 80},
      {"cf_sensitivity_Android", 29, 30},  {"cf_sensitivity_Android", 50, 50}, {"cf_min_velocity_hoz_Android", 13, 12},
      {"cf_min_velocity_hoz_Android", 4, 5}, {"cf_min_velocity_hoz_Android", 8, 8},
      {"cf_max_velocity_hoz_Android", 21, 20}, {"cf_max_velocity_hoz_Android", 11, 12},
      {"cf_max_dx_move1_Android", 300, 2.0f}, {"cf_max_dx_move1_Android", 10, 0.25f},
      {"cf_max_dx_move1_Android", 150, 1.5f}, {"cf_sensitivity_Android", INT32_MIN, 30},
  };
  for (const auto& c : cases) {
    nlohmann::json doc;
    doc[c.key] = c.value;
    ASSERT_TRUE(apply(doc.dump())) << c.key;
    const std::string k = c.key;
    // Picks the getter that belongs to the key. The last branch takes every remaining key, so a
    // new key in the table needs its own branch here.
    const float got = k == "cf_sensitivity_Android"       ? static_cast<float>(PlayerPrefsUtil::sensitivity())
                      : k == "cf_min_velocity_hoz_Android" ? static_cast<float>(PlayerPrefsUtil::minVelocityHoz())
                      : k == "cf_max_velocity_hoz_Android" ? static_cast<float>(PlayerPrefsUtil::maxVelocityHoz())
                                                           : PlayerPrefsUtil::maxMoveWhen1();
    EXPECT_FLOAT_EQ(got, c.want) << c.key << " " << c.value;
  }
}

// Most cases pair a bad value with a good one, so a parser that stored values as it went would
// leave a trace. The first case places a complete region ahead of one that lacks giftDeltatime.
TEST_F(RemoteConfigTest, ADocumentFailingPartWayChangesNothing) {
  const std::string good = R"({"typeBanner":0,"fullTotalOfday":20,"fullLevelStart":2,"defaultFullNumover":1,"fullDeltatime":30,"giftTotalOfday":10,"giftDeltatime":20})";
  const std::string noGift = R"({"typeBanner":0,"fullTotalOfday":20,"fullLevelStart":2,"defaultFullNumover":1,"fullDeltatime":30,"giftTotalOfday":10})";
  struct Case {
    const char* why;
    nlohmann::json doc;
  } cases[] = {
      {"a region without giftDeltatime after a good one",
       {{"ads_region_android", "{\"default\":" + good + ",\"vn\":" + noGift + "}"}, {"cf_sensitivity_Android", 50}}},
      {"a region that is not an object", {{"ads_region_android", "{\"default\":" + good + ",\"us\":[1]}"}}},
      {"regions that are not JSON", {{"ads_region_android", "{\"default\":"}, {"cf_PFS_And_High", 60}}},
      {"a steering value that is not a number", {{"cf_PFS_And_High", 60}, {"cf_sensitivity_Android", "fast"}}},
      {"a number past 32 bits", {{"cf_bonus_gold_first", 99999999999LL}, {"cf_PFS_And_High", 60}}},
      {"a fraction where a whole number belongs", {{"cf_PFS_And_High", 60.5}}},
      {"a promotion list that is not a list", {{"cf_my_game_promo_android", R"({"games":{"a":1}})"}, {"cf_PFS_And_High", 60}}},
      {"an update prompt that is not JSON", {{"cf_game_update_android", "{status:1}"}, {"cf_PFS_And_High", 60}}},
  };
  for (const auto& c : cases) {
    // Starts at 40, so a 60 that slipped through from a refused document would show up in the
    // snapshot.
    store.setInt("cf_PFS_And_High", 40);
    const auto before = store.snapshot();
    pf::log::LogCapture cap;
    EXPECT_FALSE(apply(c.doc.dump())) << c.why;
    EXPECT_EQ(store.snapshot(), before) << c.why;
    // The counters are not reset between cases; they must still be 0 after the last one.
    EXPECT_EQ(regionCalls, 0) << c.why;
    EXPECT_EQ(frameRate, 0) << c.why;
    // A refused document logs exactly one error line and never reaches the parserConfig1 line.
    EXPECT_EQ(cap.count("mysdk: ex="), 1u) << c.why;
    EXPECT_EQ(cap.count("mysdk: parserConfig1"), 0u) << c.why;
  }
  // The top level must be an object: a list is refused, and so is text that breaks off.
  EXPECT_FALSE(parseRemoteDocument("[1,2]").has_value());
  EXPECT_FALSE(parseRemoteDocument("{\"a\":").has_value());
}

// Whether the list is rewritten depends on package names alone. The second document names only
// com.b, which is already kept, so nothing changes; com.c is new, so the third replaces the whole
// list instead of adding to it.
TEST_F(RemoteConfigTest, PromotionListIsRewrittenOnlyForNewApps) {
  ASSERT_TRUE(apply(R"({"cf_my_game_promo_android":"{\"games\":[{\"name\":\"A\",\"pkg\":\"com.a\"},{\"name\":\"B\",\"pkg\":\"com.b\"}]}"})"));
  const std::string first = store.getString("cf_my_game_promo", "");
  // Same packages, other names and pictures: the kept list stays as it was.
  ASSERT_TRUE(apply(R"({"cf_my_game_promo_android":"{\"games\":[{\"name\":\"A2\",\"pkg\":\"com.b\",\"icon\":\"https://x/y.png\"}]}"})"));
  EXPECT_EQ(store.getString("cf_my_game_promo", ""), first);
  ASSERT_TRUE(apply(R"({"cf_my_game_promo_android":"{\"games\":[{\"name\":\"C\",\"pkg\":\"com.c\"}]}"})"));
  EXPECT_EQ(nlohmann::json::parse(store.getString("cf_my_game_promo", ""))["games"].size(), 1u);
  // A next app is stored by hand, so that the clear document has something to empty.
  store.setString("mem_game_will_promo", "com.c");
  ASSERT_TRUE(apply(R"({"cf_my_game_promo_android":"{\"clear\":1}"})"));
  EXPECT_EQ(store.getString("mem_game_will_promo", "x"), "");
}

// The documents build on each other, because the version and the time of the last prompt stay in
// the store between them.
TEST_F(RemoteConfigTest, UpdatePromptFollowsStatusAndVersion) {
  ASSERT_TRUE(apply(R"({"cf_game_update_android":"{\"status\":2,\"version\":100,\"link\":\"https://e.com/aaaa\"}"})"));
  EXPECT_TRUE(updates.empty());  // older than this app: ignored
  ASSERT_TRUE(apply(R"({"cf_game_update_android":"{\"status\":1,\"version\":102}"})"));
  EXPECT_EQ(updates, std::vector<int>{1});  // optional prompt due: shown, marked shown
  // The mark is 101 and not the offered 102; the start-up test below uses the same value for a
  // prompt that was just shown.
  EXPECT_EQ(store.getInt("update_ver_show", 0), 101);
  ASSERT_TRUE(apply(R"({"cf_game_update_android":"{\"status\":1,\"version\":103}"})"));
  EXPECT_EQ(updates.size(), 1u);  // not due again so soon: only the version is kept
  EXPECT_EQ(store.getInt("update_ver", 0), 103);
  // Only the storing of status 3 is checked here, not whether a prompt appears.
  ASSERT_TRUE(apply(R"({"cf_game_update_android":"{\"status\":3,\"version\":104}"})"));
  EXPECT_EQ(store.getInt("update_status", 0), 3);
}

// Fills the store directly and calls the start-up reader. A forced prompt needs a usable target,
// and "abc" with "short" does not count as one. An optional prompt must also be due, and status 0
// shows nothing.
TEST_F(RemoteConfigTest, AStoredPromptShowsAgainAtStartOnlyWhenItHasSomewhereToGo) {
  struct Case {
    const char* why;
    int status;
    const char* gameid;
    const char* link;
    int verShow;
    bool shown;
  } cases[] = {
      {"a forced update with a link", 2, "", "https://e.com/app", 0, true},
      {"a forced update with nowhere to go", 2, "abc", "short", 0, false},
      {"an optional one that is due", 1, "com.example", "", 0, true},
      {"an optional one shown just now", 1, "com.example", "", 101, false},
      {"no prompt stored", 0, "com.example", "https://e.com/app", 0, false},
  };
  for (const auto& c : cases) {
    // The list is shared by all cases, so a prompt from the case before would look like one from
    // this case.
    updates.clear();
    store.setInt("update_ver", 102);
    store.setInt("update_status", c.status);
    store.setString("update_gameid", c.gameid);
    store.setString("update_link", c.link);
    store.setInt("update_ver_show", c.verShow);
    // The time is kept in whole minutes, which fits an int: 1,700,000,000,000 / 60,000 is
    // 28,333,333. It is "now" in every case, so for the optional prompts only the version mark
    // tells due from not due.
    store.setInt("update_memtime_show", static_cast<int>(clock.nowMs() / 60000));
    readUpdatePromptAtStart();
    EXPECT_EQ(!updates.empty(), c.shown) << c.why;
  }
}

// Any spelling of a whole number is accepted, so "45.0" and "4.5e1" both give 45, and spaces
// around the number are ignored. A value outside 32 bits gives no result instead of being clamped:
// 2147483647 passes and 2147483648 does not. Text left over after the number, as in "12abc", also
// gives no result.
TEST(RemoteNumbers, WholeNumbersWithoutOverflow) {
  struct Case {
    const char* text;
    std::optional<int32_t> want;
  } cases[] = {{"45", 45},          {" -3 ", -3},          {"+7", 7},         {"45.0", 45},
               {"4.5e1", 45},       {"2147483647", INT32_MAX}, {"2147483648", std::nullopt},
               {"-2147483649", std::nullopt}, {"1e300", std::nullopt}, {"4.5", std::nullopt},
               {"", std::nullopt},  {"12abc", std::nullopt}, {"nan", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(remoteInt(c.text), c.want) << c.text;
}

}  // namespace
