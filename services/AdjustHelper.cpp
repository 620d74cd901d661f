/*
 * Records attribution events in the analytics pipeline, each carrying ad counters read from the
 * key-value store. LogEvent is static and works on the current Instance, so awake must have
 * claimed that slot and set isInit first; earlier calls are dropped. The event's enum value is the
 * index into listEvent, which supplies the name and token. The counters need no live component,
 * because their accessors go straight to the store.
 */
#include "services/AdjustHelper.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "progression/StoreKeys.h"
#include "services/AnalyticsPipeline.h"
#include "services/Sha256.h"

// The getter gives 0 for a key not yet stored and the setter overwrites, so counting up takes
// both: fn(fn() + 1).
#define COUNTER(fn, key)                                                     \
  int AnalyticCommonParam::fn() { return pf::store().getInt(StoreKeys::key, 0); } \
  void AnalyticCommonParam::fn(int v) { pf::store().setInt(StoreKeys::key, v); }
COUNTER(countShowAdsFull, analy_pr_countShowAdsFull)
COUNTER(countShowAdsGift, analy_pr_countShowAdsGift)
COUNTER(spendMoneyBuySkin, analy_pr_spendMoneyBuySkin)
COUNTER(selectCurrentGun, analy_pr_selectCurrentGun)
COUNTER(spendMoneyBuyGun, analy_pr_spendMoneyBuyGun)
COUNTER(totalEarnMoney, analy_pr_totalEarnMoney)
#undef COUNTER

std::optional<AdjustEventName> adjustEventNamed(std::string_view name) {
  using E = AdjustEventName;
  static constexpr std::pair<std::string_view, E> events[] = {
      {"Show_ads", E::Show_ads}, {"Watch_ads", E::Watch_ads}, {"fail_level", E::fail_level},
      {"pass_level", E::pass_level}, {"upgrade", E::upgrade}};
  for (const auto& [n, e] : events)
    if (n == name) return e;
  return std::nullopt;
}

void AnalyticCommonParam::awake() {
  if (!pf::claimInstance(Instance, this)) scene().destroy(gameObject());
}
void AnalyticCommonParam::onDestroy() { pf::releaseInstance(Instance, this); }

void AdjustHelper::awake() {
  if (!pf::claimInstance(Instance, this)) {
    scene().destroy(gameObject());
    return;
  }
  isInit = false;
  pf::log::info("mysdk: adjust start env={} log={} background={} buffering={} deeplink={}",
                environment == Environment::Sandbox ? "sandbox" : "production", logLevel, sendInBackground,
                eventBuffering, launchDeferredDeeplink);
  isInit = true;
}

// Order matters: an entry's position must equal its enum value. "reserved" fills index 4 so that
// upgrade (5) finds its own entry; without it the table would have five entries and LogEvent would
// drop upgrade.
std::vector<MyAdjustEvent> AdjustHelper::appEvents() {
  // No tokens are issued to this build; an entry without one still tracks its event by name.
  return {MyAdjustEvent("Show_ads"), MyAdjustEvent("Watch_ads"), MyAdjustEvent("fail_level"),
          MyAdjustEvent("pass_level"), MyAdjustEvent("reserved"), MyAdjustEvent("upgrade")};
}

void AdjustHelper::onDestroy() { pf::releaseInstance(Instance, this); }

void AdjustHelper::LogEvent(AdjustEventName nameEvent, const std::optional<Params>& dicparam) {
  AdjustHelper* self = Instance;
  // A negative enum value becomes a huge size_t here, so the one upper-bound test below rejects it
  // too.
  const auto index = static_cast<size_t>(static_cast<int32_t>(nameEvent));
  if (!self || !self->isInit || index >= self->listEvent.size()) return;
  const MyAdjustEvent& entry = self->listEvent[index];
  AnalyticsEvent e;
  e.stream = "attribution";
  e.name = entry.name;
  e.params.emplace_back("token", entry.getEventToken());
  e.params.emplace_back("Count_show_full", std::to_string(AnalyticCommonParam::countShowAdsFull()));
  e.params.emplace_back("Count_show_gift", std::to_string(AnalyticCommonParam::countShowAdsGift()));
  // The push token is a secret of this install and the pipeline writes files: only its
  // digest is recorded, which still pairs events of one install.
  const std::string token = pf::store().getString(StoreKeys::get_gcm_id, "");
  e.params.emplace_back("gcm_key", token.empty() ? std::string() : svc::sha256Hex(token));
  // A caller's key that repeats one of the four above replaces it in the JSON line, where params
  // form an object, but appears twice in the exported attribute list.
  if (dicparam)
    for (const auto& [k, v] : *dicparam) e.params.emplace_back(k, v);
  analyticsPipeline().record(std::move(e));
}
