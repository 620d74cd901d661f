#pragma once
// AdjustHelper: the attribution stream (a few events with partner parameters), and
// AnalyticCommonParam: the store-backed counters those events carry. The attribution service
// is the game's own analytics pipeline here, tagged stream "attribution".
#include "platform/scene/Component.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class AdjustEventName : int32_t { Show_ads = 0, Watch_ads = 1, fail_level = 2, pass_level = 3, upgrade = 5 };
// The event of a name ("fail_level"), for callers that name attribution events as text.
std::optional<AdjustEventName> adjustEventNamed(std::string_view name);

struct MyAdjustEvent {
  std::string name;
  std::string TokenAndroid;
  std::string TokenIOS;
  MyAdjustEvent() = default;
  explicit MyAdjustEvent(std::string n) : name(std::move(n)) {}
  MyAdjustEvent(std::string n, std::string android, std::string ios)
      : name(std::move(n)), TokenAndroid(std::move(android)), TokenIOS(std::move(ios)) {}
  const std::string& getEventToken() const { return TokenAndroid; }
};

class AnalyticCommonParam : public pf::Component {
public:
  static inline AnalyticCommonParam* Instance = nullptr;
  static int countShowAdsFull();
  static void countShowAdsFull(int v);
  static int countShowAdsGift();
  static void countShowAdsGift(int v);
  static int spendMoneyBuySkin();
  static void spendMoneyBuySkin(int v);
  static int selectCurrentGun();
  static void selectCurrentGun(int v);
  static int spendMoneyBuyGun();
  static void spendMoneyBuyGun(int v);
  static int totalEarnMoney();
  static void totalEarnMoney(int v);
  static int totalSpendMoney() { return spendMoneyBuyGun(); }

  void awake() override;
  void onDestroy() override;
};

class AdjustHelper : public pf::Component {
public:
  enum class Environment { Sandbox, Production };
  static inline AdjustHelper* Instance = nullptr;

  // Per-app settings; the tokens are placeholders until the app is registered.
  std::string appTokenAndroid = "app-token-placeholder";
  std::string appTokeniOS = "app-token-placeholder";
  Environment environment = Environment::Production;
  std::string logLevel = "info";
  bool sendInBackground = false;
  bool eventBuffering = false;
  bool launchDeferredDeeplink = true;
  std::vector<MyAdjustEvent> listEvent{MyAdjustEvent("Show_ads"), MyAdjustEvent("Watch_ads")};
  // This app's table, one entry per event value (4 is reserved and never sent): what the
  // services root puts on its AdjustHelper, so fail_level and upgrade are sent too.
  static std::vector<MyAdjustEvent> appEvents();

  bool isInit = false;
  bool paused = false;

  using Params = std::vector<std::pair<std::string, std::string>>;
  // Dropped unless started and listEvent has an entry at the event's value.
  static void LogEvent(AdjustEventName nameEvent, const std::optional<Params>& dicparam = std::nullopt);

  void onApplicationPause(bool pause) { paused = pause; }

  void awake() override;
  void onDestroy() override;
};
