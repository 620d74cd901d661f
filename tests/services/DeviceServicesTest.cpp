/*
 * Checks the device-facing helper (country, advertising id, device id, vibration, store page,
 * promoted apps), the dispatcher that carries work from other threads to the main loop, and the
 * desktop plugin's locale and id functions. The fixture installs an in-memory store, a hand-moved
 * clock and a plugin that records calls and keeps the callbacks it was given. Tests answer those
 * callbacks themselves, from another thread where it matters, and then run a frame, since queued
 * work takes effect only there. What the helper learned is read back from its fields and from the
 * store.
 */
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/native/DesktopPlugin.h"
#include "platform/native/RecordingPlugin.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "services/FIRhelper.h"
#include "services/GameHelper.h"
#include "services/ServiceSettings.h"
#include "services/VessaMainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

struct DeviceServices : ::testing::Test {
  pf::MemoryStore store;
  pf::ManualClock clock{1'700'000'000'000};
  pf::RecordingPlugin plugin;
  ServiceSettings saved;
  std::vector<std::string> regions;
  std::unique_ptr<pf::Scene> scene = std::make_unique<pf::Scene>();

  void SetUp() override {
    // The settings are one process-wide object that the helper changes, for instance its device
    // id, so a copy is kept and put back in TearDown.
    saved = serviceSettings();
    pf::setStore(&store);
    pf::setClock(&clock);
    pf::setNativePlugin(&plugin);
    GameHelper::configWithRegion = [this](const std::string& c) { regions.push_back(c); };
    FIRhelper::listWaitLog.clear();
  }
  void TearDown() override {
    // The scene goes first, while store, clock and plugin are still installed, so that components
    // being destroyed can still reach them. The static callback is cleared next because it
    // captures this fixture.
    scene.reset();
    GameHelper::configWithRegion = nullptr;
    FIRhelper::listWaitLog.clear();
    pf::setNativePlugin(nullptr);
    pf::setClock(nullptr);
    pf::setStore(nullptr);
    serviceSettings() = saved;
  }
  // Adds the dispatcher too, because queued actions are held until one runs a frame. On return the
  // device id is already set, but the region and the plugin requests wait for the first frame.
  GameHelper& helper() {
    scene->createObject("Dispatcher").addComponent<VessaMainThreadDispatcher>();
    return scene->createObject("GameHelper").addComponent<GameHelper>();
  }
  void frame() { scene->frame(1.0f / 60); }
};

TEST_F(DeviceServices, ActionsQueuedFromAWorkerRunInOrderInTheNextFrame) {
  std::vector<int> ran;
  VessaMainThreadDispatcher::Enqueue([&] { ran.push_back(0); });  // before any dispatcher: held
  scene->createObject("Dispatcher").addComponent<VessaMainThreadDispatcher>();
  std::thread worker([&] {
    VessaMainThreadDispatcher::Enqueue([&] { ran.push_back(1); });
    VessaMainThreadDispatcher::Enqueue([&] { ran.push_back(2); });
  });
  // Joining before the check means both worker actions are queued by then, so an empty list proves
  // that Enqueue does not run them on the calling thread. It also keeps the two threads from
  // touching the vector at once.
  worker.join();
  EXPECT_TRUE(ran.empty());
  frame();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(DeviceServices, PluginAnswersAreToldApartCheckedAndStoredOnTheMainLoop) {
  auto& gh = helper();
  frame();  // first frame: region from the (empty) stored code, both requests made
  EXPECT_EQ(plugin.calls, (std::vector<std::string>{"getCountryCode 0", "getAdsIdentify"}));
  ASSERT_EQ(regions, std::vector<std::string>{""});
  const std::string adId = "38400000-8cf0-11bd-b23e-10b96e40000d";
  pf::log::LogCapture cap;
  // Each callback gets the other's kind of answer: an id where a country is expected and a country
  // where an id is expected. Both must be turned away by their form.
  std::thread native([&] {
    plugin.countryRequests[0](adId);  // the wrong kind of answer
    plugin.adsIdRequests[0]("VN");
  });
  native.join();
  // Without this frame the empty fields below would prove nothing, as even good answers stay
  // unapplied until the main loop runs.
  frame();
  EXPECT_EQ(gh.countryCode, "");
  EXPECT_EQ(gh.AdsIdentify, "");
  std::thread again([&] {
    plugin.countryRequests[0]("VN");
    plugin.adsIdRequests[0](adId);
  });
  again.join();
  EXPECT_EQ(gh.countryCode, "");  // nothing happens off the main loop
  frame();
  // The answer "VN" is lowered before it is kept, so field, store and region callback all see
  // "vn".
  EXPECT_EQ(gh.countryCode, "vn");
  EXPECT_EQ(store.getString("mem_countryCode", ""), "vn");
  EXPECT_EQ(regions.back(), "vn");
  EXPECT_EQ(store.getString("key_ads_identify", ""), adId);
  EXPECT_TRUE(cap.contains("mysdk: countryCode=vn"));
  // The country may be logged but the advertising id may not, so every line captured since before
  // the first answer is searched for it.
  for (const auto& l : cap.lines()) EXPECT_EQ(l.find(adId), std::string::npos) << l;
  EXPECT_EQ(serviceSettings().advertisingId(), adId);
}

TEST_F(DeviceServices, AStoredCountryAndIdAreNotAskedForAgainAndZeroIdsCountAsNone) {
  store.setString("mem_countryCode", "us");
  store.setString("key_ads_identify", "00000000-0000-0000-0000-000000000000");
  auto& gh = helper();
  frame();
  // The stored country is used at once and no country request is made. The all-zero id is treated
  // as missing, so the id is requested again and the field stays empty.
  EXPECT_EQ(plugin.calls, std::vector<std::string>{"getAdsIdentify"});
  EXPECT_EQ(regions, std::vector<std::string>{"us"});
  EXPECT_EQ(gh.AdsIdentify, "");
}

TEST_F(DeviceServices, TheDeviceIdComesFromThePlugInOnceAndIsKeptAcrossLaunches) {
  plugin.deviceId = "6f1c2a9e-3b7d-4c1e-9a2b-5d8e7f60a1b2";
  EXPECT_EQ(helper().deviceid, plugin.deviceId);
  EXPECT_EQ(store.getString("mem_device_id", ""), plugin.deviceId);
  EXPECT_EQ(serviceSettings().deviceId(), plugin.deviceId);
  // A new scene stands for a restart while the store lives on. The plugin would now give another
  // id, but the stored one wins.
  scene = std::make_unique<pf::Scene>();  // the next launch on the same store
  plugin.deviceId = "0d9b8c7a-6e5f-4a3b-8c2d-1e0f9a8b7c6d";
  EXPECT_EQ(helper().deviceid, "6f1c2a9e-3b7d-4c1e-9a2b-5d8e7f60a1b2");
}

TEST_F(DeviceServices, VibrationFollowsTheKindTableAndTheSetting) {
  auto& gh = helper();
  plugin.calls.clear();
  // The whole call list is compared, so each kind must make exactly one call. A value outside the
  // enum, here 42, gets the same call as Vib_Min.
  struct Case {
    Type_vibreate kind;
    const char* call;
  } cases[] = {{Type_vibreate::Vib_Max, "vibrate 100 200"},    {Type_vibreate::Vib_Error, "vibrate -1 70"},
               {Type_vibreate::Vib_Success, "vibrate -1 60"},  {Type_vibreate::Vib_Waring, "vibrate -1 50"},
               {Type_vibreate::Vib_Light, "vibrate 100 50"},   {Type_vibreate::Vib_Medium, "vibrate 100 60"},
               {Type_vibreate::Vib_Heavy, "vibrate 100 70"},   {Type_vibreate::Vib_Min, "vibrate 100 40"},
               {static_cast<Type_vibreate>(42), "vibrate 100 40"}};
  for (const auto& c : cases) {
    plugin.calls.clear();
    gh.Vibrate(c.kind);
    EXPECT_EQ(plugin.calls, std::vector<std::string>{c.call});
  }
  // Changed after the helper was created, so the setting has to be read at each call. When it is
  // off, neither the plugin nor the log sees anything.
  store.setInt("key_config_vibrate", 0);
  plugin.calls.clear();
  pf::log::LogCapture cap;
  gh.Vibrate(Type_vibreate::Vib_Max);
  EXPECT_TRUE(plugin.calls.empty());
  EXPECT_FALSE(cap.contains("Vibrate"));
}

TEST_F(DeviceServices, ReviewStorePageAndTheAdIdRequestMark) {
  auto& gh = helper();
  plugin.calls.clear();
  EXPECT_TRUE(gh.appReview());
  plugin.reviewFails = true;
  EXPECT_FALSE(gh.appReview());
  gh.rate();
  EXPECT_EQ(plugin.calls.back(), "openUrl market://details?id=" + serviceSettings().packageName);
  // Level 1 is below the mark's default of 2, so nothing changes. At level 2 the mark becomes -1.
  store.setInt("game_res_level", 1);
  gh.requestIDFA();
  EXPECT_EQ(store.getInt("lv_show_request_idfa", 2), 2);
  store.setInt("game_res_level", 2);
  gh.requestIDFA();
  EXPECT_EQ(store.getInt("lv_show_request_idfa", 2), -1);
}

TEST_F(DeviceServices, PromotionOffersEachAppInTurnAndSkipsClickedOnesUntilTheyExpire) {
  auto& gh = helper();
  // Three adjacent raw strings form one JSON text. The last needs the J delimiter because its link
  // contains a parenthesis followed by a quote, which would end a plain raw string early.
  store.setString("cf_my_game_promo", R"({"games":[{"name":"A","pkg":"com.a","link":""},)"
                                      R"({"name":"B","pkg":"com.b","link":"https://play.example.com/b"},)"
                                      R"J({"name":"C","pkg":"com.c","link":"javascript:alert(1)"}]})J");
  plugin.calls.clear();
  ASSERT_TRUE(gh.getGamePromo());
  // Asking again without a click gives the same app. Only the click moves the offer on, here to
  // com.b, which was stored as next when com.a was chosen.
  EXPECT_EQ(gh.getGamePromo()->pkg, "com.a");
  EXPECT_EQ(store.getString("mem_game_will_promo", ""), "com.b");
  gh.onClickPromoGame();
  // An empty link falls back to the store page built from the package name, while com.b below
  // opens its own https link.
  EXPECT_EQ(plugin.calls.back(), "openUrl market://details?id=com.a");
  EXPECT_EQ(gh.getGamePromo()->pkg, "com.b");
  EXPECT_EQ(store.getString("mem_game_will_promo", ""), "com.c");
  gh.onClickPromoGame();
  EXPECT_EQ(plugin.calls.back(), "openUrl https://play.example.com/b");
  EXPECT_EQ(gh.getGamePromo()->pkg, "com.c");
  const size_t before = plugin.calls.size();
  gh.onClickPromoGame();  // an unsafe remote link is never opened
  EXPECT_EQ(plugin.calls.size(), before);
  // The click on com.c counts although nothing was opened: no offer is left, and three click
  // events were logged.
  EXPECT_FALSE(gh.getGamePromo());
  ASSERT_EQ(FIRhelper::listWaitLog.size(), 3u);
  EXPECT_EQ(FIRhelper::listWaitLog[0].nameevent, "click_promo");

  // One millisecond more than a day of 86,400,000 ms, after which the list of clicked apps is
  // emptied.
  clock.advance(86'400'001);
  GameHelper::expirePromoClicks();
  EXPECT_EQ(store.getString("mem_game_promo_click", "x"), "");
  // Offers resume at the app marked next when the last one was chosen.
  EXPECT_EQ(gh.getGamePromo()->pkg, "com.c");
}

TEST(DesktopPlugin, LocaleTextsGiveLanguageAndCountry) {
  struct Case {
    const char* text;
    const char* language;
    const char* country;
  } cases[] = {{"en_US.UTF-8", "en", "US"}, {"pt-br", "pt", "BR"}, {"de", "de", ""},
               {"vi_VN@euro", "vi", "VN"},  {"fr_123", "fr", ""}};
  for (const auto& c : cases) {
    auto l = pf::parseLocale(c.text);
    ASSERT_TRUE(l) << c.text;
    EXPECT_EQ(l->language, c.language);
    EXPECT_EQ(l->country, c.country);
  }
  EXPECT_FALSE(pf::parseLocale("C"));
  EXPECT_FALSE(pf::parseLocale("POSIX"));
  EXPECT_FALSE(pf::parseLocale(""));
}

// Both identifiers repeat in seeded runs and are fresh per install otherwise: a window or a
// tab run with the default seed must not hand every install the same device id.
TEST(DesktopPlugin, IdsAreValidUuidsRepeatableWhenSeededAndFreshOtherwise) {
  pf::DesktopPlugin p;
  // Both ids go through the same checks. The first lambda returns the id right after the request,
  // which works because this plugin answers before getAdsIdentify returns.
  const std::function<std::string()> draws[] = {
      [&] {
        std::string id;
        p.getAdsIdentify([&](const std::string& s) { id = s; });
        return id;
      },
      [&] { return p.deviceUniqueId(); }};
  for (const auto& draw : draws) {
    p.repeatableIds = true;
    pf::seedSharedRandom(7);
    const std::string a = draw();
    pf::seedSharedRandom(7);
    EXPECT_EQ(draw(), a);
    EXPECT_TRUE(validAdvertisingId(a)) << a;
    // In the 8-4-4-4-12 layout index 14 is the first digit of the third group (8 + 1 + 4 + 1),
    // which holds the UUID version; 4 means random.
    EXPECT_EQ(a[14], '4');
    p.repeatableIds = false;
    // The seed is again 7, so a draw that still used the shared generator would repeat the value
    // of a. The next reseed checks the same between two unseeded draws.
    pf::seedSharedRandom(7);
    const std::string u = draw();
    EXPECT_TRUE(validAdvertisingId(u)) << u;
    EXPECT_NE(u, a);
    pf::seedSharedRandom(7);
    EXPECT_NE(u, draw());
  }
  // The generator is shared by the whole process, so it is not left in the state that this test's
  // draws gave it.
  pf::seedSharedRandom(5489u);
}

}  // namespace
