/*
 * Turns the remote configuration's key and text pairs into stored settings and hook calls.
 * parseRemoteDocument flattens a JSON object into such pairs, and parserConfig works through them
 * in two phases: the planners check and convert the values while queuing closures, and the
 * closures run only once the whole set has been accepted. One malformed number or document
 * therefore leaves the store as it was. The key-value store and the single hooks object are the
 * state shared by these functions. readUpdatePromptAtStart works from what an earlier pass stored,
 * so an update prompt can appear before any new configuration arrives.
 */
#include "services/RemoteConfig.h"

#include "platform/core/Clock.h"
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <memory>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// One object for the whole process, created on first use. Queued steps capture a reference to it,
// which stays valid after the planner returns. Callers test each hook before calling it, so an
// unset hook is skipped.
RemoteConfigHooks& remoteConfigHooks() {
  static RemoteConfigHooks h;
  return h;
}

namespace {

// The whole text as a decimal number, nothing before or after it. The web toolchain's libc++
// (LLVM 14) has no floating-point from_chars; there strtod does the work, held to the same
// form (no leading blank or '+', no hexadecimal; the browser build keeps the C locale).
bool parseWholeDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
  if (s.front() == '+' || std::isspace(static_cast<unsigned char>(s.front())) ||
      s.find_first_of("xX") != std::string_view::npos)
    return false;
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  const std::string text(s);
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12abc" leaves end short of the full
  // size and is refused.
  return end == text.c_str() + text.size();
#else
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // An overflowing number such as "1e999" fails here through ec, while the strtod branch yields
  // infinity for it; the callers' isfinite test makes both builds refuse it.
  return ec == std::errc() && p == s.data() + s.size();
#endif
}


// Update offers below this version are dropped, and it is the value recorded when an optional
// prompt has been shown.
constexpr int kAppVersion = 101;

// Gives every JSON value the text form the number readers expect: true becomes "1", the string
// "45" and the number 45 both become 45 without quotes, and null becomes empty. Objects and arrays
// are printed as compact JSON, which parseObject can read again. Invalid UTF-8 is replaced when
// printing rather than raising an exception.
std::string valueText(const ojson& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_null()) return "";
  return v.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

// Thrown while planning and caught in parserConfig, where it abandons the whole pass before any
// queued step has run.
struct PassError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int needInt(const std::string& text, const std::string& what) {
  auto v = remoteInt(text);
  // Only the first 40 characters of the value are quoted, so a huge remote text cannot flood the
  // log.
  if (!v) throw PassError(what + " is not a whole number: " + text.substr(0, 40));
  return *v;
}

int needIntMember(const ojson& obj, const char* key, const std::string& region) {
  if (!obj.contains(key)) throw PassError("region " + region + " lacks " + key);
  return needInt(valueText(obj.at(key)), region + "." + key);
}

// Only an absent member gives nullopt. One that is present but null or malformed throws, because
// its text does not read as a whole number.
std::optional<int> optInt(const ojson& obj, const char* key, const std::string& region) {
  if (!obj.contains(key)) return std::nullopt;
  return needInt(valueText(obj.at(key)), region + "." + key);
}

// A member set to null still counts as present and yields an empty string, which later overwrites
// the stored one; an absent member leaves the stored one alone.
std::optional<std::string> optText(const ojson& obj, const char* key) {
  if (!obj.contains(key)) return std::nullopt;
  return valueText(obj.at(key));
}

// Seconds to milliseconds in 64 bits, clamped into the store's 32-bit range.
int secondsToMs(int sec) {
  // Widening comes before the multiplication: 3000000 seconds is 3000000000 ms, which would
  // overflow an int and is stored as 2147483647.
  const int64_t ms = static_cast<int64_t>(sec) * 1000;
  return static_cast<int>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
}

ojson parseObject(const std::string& text, const std::string& what) {
  // The depth is measured on the raw text first, so a deeply nested document never reaches the
  // parser or the recursive printing.
  if (pf::jsonNestingDepth(text) > pf::kMaxJsonDepth) throw PassError(what + " nests too deeply");
  // With exceptions turned off the parser returns a discarded value for bad input, which the next
  // test turns into a PassError.
  ojson doc = ojson::parse(text, nullptr, false);
  if (doc.is_discarded()) throw PassError(what + " is not JSON");
  if (!doc.is_object()) throw PassError(what + " is not an object");
  return doc;
}

using Plan = std::vector<std::function<void()>>;

// Reads every region, not just the device's, so a mistake in any of them rejects the pass. Seven
// members are required and the rest are optional. The region is chosen only when the last queued
// step runs.
void planRegions(const std::string& text, Plan& plan) {
  const ojson doc = parseObject(text, "ads_region_android");
  // Shared with the step queued at the end, which keeps the table alive after this function
  // returns.
  auto table = std::make_shared<std::vector<RegionAdsConfig>>();
  auto& hooks = remoteConfigHooks();
  for (const auto& [name, r] : doc.items()) {
    if (!r.is_object()) throw PassError("region " + name + " is not an object");
    RegionAdsConfig c;
    c.region = name;
    c.typeBanner = needIntMember(r, "typeBanner", name);
    c.fullTotalOfday = needIntMember(r, "fullTotalOfday", name);
    c.fullLevelStart = needIntMember(r, "fullLevelStart", name);
    c.fullDefaultNumover = needIntMember(r, "defaultFullNumover", name);
    c.fullDeltatime = secondsToMs(needIntMember(r, "fullDeltatime", name));
    c.giftTotalOfday = needIntMember(r, "giftTotalOfday", name);
    c.giftDeltatime = secondsToMs(needIntMember(r, "giftDeltatime", name));
    c.interval_showfull = optText(r, "interval_showfull");
    c.step_show_banner = optText(r, "step_show_banner");
    c.step_show_native = optText(r, "step_show_native");
    c.step_show_full = optText(r, "step_show_full");
    c.step_show_gift = optText(r, "step_show_gift");
    c.cf_show_splash_wait = optInt(r, "cf_show_splash_wait", name);

    // Members that write global settings: every region that carries them writes them, in
    // document order, so the last one wins.
    if (auto v = optInt(r, "Sdk_version_show_banner", name))
      plan.push_back([v = *v] { pf::store().setInt(StoreKeys::android_build_ver_show_bn, v); });
    if (c.cf_show_splash_wait)
      plan.push_back([v = *c.cf_show_splash_wait] { pf::store().setInt(StoreKeys::cf_wait_splash, v); });
    AppOpenPluginConfig open;
    // The fallback comes from the hook now, during planning, not when the step runs.
    open.type = optInt(r, "cf_open_ad_type", name).value_or(hooks.typeShowAnd ? hooks.typeShowAnd() : 0);
    open.showAt = optInt(r, "cf_open_ad_showat", name).value_or(-1);
    open.showFirstOpen = optInt(r, "cf_open_ad_show_firstopen", name).value_or(0);
    open.minDeltaTime = optInt(r, "cf_open_ad_deltime", name).value_or(30);
    // Queued for each region whether or not it carries cf_open_ad_type, so the last region in the
    // document decides the stored type, with the fallback if it lacks the member.
    plan.push_back([t = open.type] { pf::store().setInt(StoreKeys::cf_open_ad_type, t); });
    if (auto v = optInt(r, "cf_open_ad_level_show", name))
      plan.push_back([v = *v] { pf::store().setInt(StoreKeys::cf_open_ad_level_show, v); });
    if (auto v = optInt(r, "cf_count_open_show_ads_open", name))
      plan.push_back([v = *v] { pf::store().setInt(StoreKeys::cf_count_open_show_ads_open, v); });
    if (r.contains("cf_increase_power_bar")) {
      auto f = remoteFloat(valueText(r.at("cf_increase_power_bar")));
      if (!f) throw PassError(name + ".cf_increase_power_bar is not a number");
      plan.push_back([f = *f] { PlayerPrefsUtil::IncreasePowerBar(f); });
    }
    if (auto v = optInt(r, "cf_delta_load_show_full", name))
      plan.push_back([v = *v] { PlayerPrefsUtil::deltaShowAdDeath(v); });
    // -1 stands for no show position given; the open-ad hook is then not called for this region.
    if (open.showAt != -1)
      plan.push_back([open, &hooks] {
        if (hooks.configAppOpenAd) hooks.configAppOpenAd(open);
      });
    table->push_back(std::move(c));
  }

  plan.push_back([table, &hooks] {
    // The device's region (else "default") is what the facade selects and writes back; the
    // store holds it so the next launch starts from these rules whatever the facade does.
    std::string key = hooks.countryCode ? hooks.countryCode() : std::string();
    const RegionAdsConfig* chosen = nullptr;
    for (const auto& c : *table)
      if (c.region == key) chosen = &c;
    // Without a match or a "default" region nothing is written and the stored rules stay, though
    // the adRegions hook still receives the table.
    if (!chosen)
      for (const auto& c : *table)
        if (c.region == "default") chosen = &c;
    if (chosen) {
      auto& st = pf::store();
      st.setInt("cf_typeBanner", chosen->typeBanner);
      st.setInt("cf_fullTotalOfday", chosen->fullTotalOfday);
      st.setInt("cf_fullLevelStart", chosen->fullLevelStart);
      st.setInt("cf_fulldefaultnumover", chosen->fullDefaultNumover);
      st.setInt("cf_fullDeltatime", chosen->fullDeltatime);
      st.setInt("cf_giftTotalOfday", chosen->giftTotalOfday);
      st.setInt("cf_giftDeltatime", chosen->giftDeltatime);
      // These texts are optional: a region that lacks one leaves the value stored by an earlier
      // pass in place.
      if (chosen->interval_showfull) st.setString("cf_fullNumover", *chosen->interval_showfull);
      if (chosen->step_show_banner) st.setString("cf_step_banner", *chosen->step_show_banner);
      if (chosen->step_show_native) st.setString("cf_step_native", *chosen->step_show_native);
      if (chosen->step_show_full) st.setString("cf_step_full", *chosen->step_show_full);
      if (chosen->step_show_gift) st.setString("cf_step_gift", *chosen->step_show_gift);
    }
    if (hooks.adRegions) hooks.adRegions(*table);
  });
}

// True when no optional prompt has been recorded for this app version, or when more than 600
// minutes have passed since the last one. Shown at minute 1000, it is due again from minute 1601,
// not 1600.
bool optionalPromptDue(int64_t nowMs) {
  const auto& st = pf::store();
  const int64_t minutes = nowMs / 60000;
  return st.getInt(StoreKeys::update_ver_show, 0) < kAppVersion ||
         minutes - st.getInt(StoreKeys::update_memtime_show, 0) > 600;
}

void markOptionalShown(int64_t nowMs) {
  pf::store().setInt(StoreKeys::update_ver_show, kAppVersion);
  // Whole minutes are stored because a millisecond clock value would not fit the store's 32-bit
  // integers.
  pf::store().setInt(StoreKeys::update_memtime_show, static_cast<int32_t>(std::min<int64_t>(nowMs / 60000, INT32_MAX)));
}

// Plans the update prompt. Status 1 is optional and limited in time, status 2 is shown on each
// pass and remembered for later starts, and other values are only stored.
void planUpdate(const std::string& text, Plan& plan) {
  const ojson doc = parseObject(text, "cf_game_update_android");
  const int status = doc.contains("status") ? needInt(valueText(doc["status"]), "update.status") : 0;
  const int version = doc.contains("version") ? needInt(valueText(doc["version"]), "update.version") : 0;
  auto t = [&](const char* k) { return doc.contains(k) ? valueText(doc[k]) : std::string(); };
  std::string gameid = t("gameid"), title = t("title"), des = t("des"), link = t("link");
  // Tested after the numbers are read, so a malformed document still rejects the pass. A missing
  // version counts as 0 and is dropped here.
  if (version < kAppVersion) return;
  plan.push_back([=] {
    auto& st = pf::store();
    auto& hooks = remoteConfigHooks();
    const int64_t now = pf::clock().nowMs();
    if (status == 1) {
      if (optionalPromptDue(now)) {
        // Status 0 is stored on both optional paths, so readUpdatePromptAtStart does not repeat
        // the offer at the next launch.
        st.setInt(StoreKeys::update_status, 0);
        markOptionalShown(now);
        if (hooks.showUpdate) hooks.showUpdate(version, 1, gameid, link, title, des);
      } else {
        st.setInt(StoreKeys::update_ver, version);
        st.setInt(StoreKeys::update_status, 0);
      }
    } else if (status == 2) {
      // Everything the prompt needs is stored, so readUpdatePromptAtStart can show it again with
      // no configuration at hand.
      st.setInt(StoreKeys::update_ver, version);
      st.setInt(StoreKeys::update_status, 2);
      st.setString(StoreKeys::update_gameid, gameid);
      st.setString(StoreKeys::update_link, link);
      st.setString(StoreKeys::update_title, title);
      st.setString(StoreKeys::update_des, des);
      if (hooks.showUpdate) hooks.showUpdate(version, 2, gameid, link, title, des);
    } else {
      // A status of 0 cancels a status 2 stored by an earlier pass; the stored texts remain but
      // are no longer shown.
      st.setInt(StoreKeys::update_ver, version);
      st.setInt(StoreKeys::update_status, status);
    }
  });
}

void planPromo(const std::string& text, Plan& plan) {
  const ojson doc = parseObject(text, "cf_my_game_promo_android");
  // Unlike the other numbers, an unreadable "clear" does not throw: the empty optional simply
  // differs from 1.
  const bool clear = doc.contains("clear") && remoteInt(valueText(doc["clear"])) == 1;
  ojson games = ojson::array();
  if (doc.contains("games")) {
    if (!doc["games"].is_array()) throw PassError("promo games is not a list");
    for (const auto& g : doc["games"]) {
      if (!g.is_object()) throw PassError("promo game is not an object");
      // Each game is reduced to the same six text members, with missing ones empty, so the stored
      // list has a fixed shape.
      ojson out;
      for (const char* k : {"name", "pkg", "appid", "icon", "link", "des"})
        out[k] = g.contains(k) ? valueText(g[k]) : std::string();
      games.push_back(std::move(out));
    }
  }
  plan.push_back([clear, games] {
    auto& st = pf::store();
    pf::log::info("mysdk: cf_my_game_promo");
    if (clear) {
      st.setString(StoreKeys::cf_my_game_promo, "");
      st.setString(StoreKeys::mem_game_will_promo, "");
    }
    // Read after the clearing above, so a cleared list counts as none kept and the new one is
    // always written.
    const std::string keptText = st.getString(StoreKeys::cf_my_game_promo, "");
    const ojson kept = pf::jsonNestingDepth(keptText) > pf::kMaxJsonDepth ? ojson(nullptr)
                                                                          : ojson::parse(keptText, nullptr, false);
    const bool haveKept = kept.is_object() && kept.contains("games") && kept["games"].is_array();
    bool changed = !haveKept;
    if (haveKept)
      for (const auto& g : games) {
        bool known = false;
        for (const auto& k : kept["games"]) known = known || (k.is_object() && k.value("pkg", "") == g["pkg"]);
        // Only a pkg absent from the kept list triggers a rewrite. With a and b kept, receiving a
        // alone changes nothing, while receiving a and c replaces the list with those two.
        changed = changed || !known;
      }
    // Written by the JSON writer: a quote or brace in a remote text cannot break the list.
    if (changed) st.setString(StoreKeys::cf_my_game_promo, ojson{{"games", games}}.dump(-1, ' ', false, ojson::error_handler_t::replace));
  });
}

// Limits a value to a range: Clamp{29, 30, 81, 80} turns 12 into 30 and 95 into 80, and passes 30
// to 80 unchanged.
struct Clamp {
  int lowAt, low, highAt, high;  // value <= lowAt becomes low, >= highAt becomes high
  int apply(int v) const { return v >= highAt ? high : (v <= lowAt ? low : v); }
};

}  // namespace

// Flattens the top level only; a nested object stays as JSON text for its planner to parse. An
// empty object gives an empty map, not a failure, and error may be null.
std::optional<RemoteValues> parseRemoteDocument(const std::string& text, std::string* error) {
  // Each value is printed back to text below, which recurses once per level of nesting.
  if (pf::jsonNestingDepth(text) > pf::kMaxJsonDepth) {
    if (error) *error = "nested deeper than " + std::to_string(pf::kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  const ojson doc = ojson::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = doc.is_discarded() ? "not JSON" : "not an object";
    return std::nullopt;
  }
  RemoteValues out;
  for (const auto& [k, v] : doc.items()) out[k] = valueText(v);
  return out;
}

// Accepts a whole number in 32-bit range, with blanks around it or a leading plus: " +45 " and
// "45.0" give 45, while "45.5", "3000000000" and an empty text give nullopt.
std::optional<int32_t> remoteInt(const std::string& text) {
  std::string_view s = text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // from_chars does not accept a leading plus, so it is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) {
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  // A JSON number written with a fraction or exponent that is still whole ("45.0", "4.5e1").
  double d = 0;
  // The range is checked before the cast below, since converting a double that does not fit an int
  // is undefined. Integers too long for 64 bits also end up refused here.
  if (!parseWholeDouble(s, d) || !std::isfinite(d) || d != std::floor(d) ||
      d < INT32_MIN || d > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(d);
}

std::optional<float> remoteFloat(const std::string& text) {
  double d = 0;
  // Blanks are not trimmed here, unlike in remoteInt. The 1e30 bound lies well inside float's
  // range, so the narrowing cannot overflow.
  if (!parseWholeDouble(text, d) || !std::isfinite(d) || std::fabs(d) > 1e30)
    return std::nullopt;
  return static_cast<float>(d);
}

// Returns false with nothing applied when any value is malformed. Steps run in the order queued:
// regions, promo, update, then the single values.
bool parserConfig(const RemoteValues& values) {
  pf::log::info("mysdk: parserConfig0");
  // A missing key and an empty value look the same to the callers, and both mean leave the setting
  // alone.
  auto get = [&](const std::string& k) {
    auto it = values.find(k);
    return it == values.end() ? std::string() : it->second;
  };
  Plan plan;
  try {
    if (auto t = get("ads_region_android"); !t.empty()) planRegions(t, plan);
    if (auto t = get("cf_my_game_promo_android"); !t.empty()) planPromo(t, plan);
    if (auto t = get("cf_game_update_android"); !t.empty()) planUpdate(t, plan);

    auto& hooks = remoteConfigHooks();
    auto intValue = [&](const char* key, auto apply) {
      const std::string t = get(key);
      if (t.empty()) return;
      // needInt runs now, while planning, and only apply waits. A bad value must throw before any
      // step has changed the store.
      plan.push_back([v = needInt(t, key), apply] { apply(v); });
    };
    intValue("level_show_request_IDFA_iOS", [](int v) {
      // The stored value defaults to 2, so a first remote value is accepted; once a value below 1
      // is stored, later ones are ignored.
      if (pf::store().getInt(StoreKeys::lv_show_request_idfa, 2) >= 1) pf::store().setInt(StoreKeys::lv_show_request_idfa, v);
    });
    intValue("cf_use_vessa_main_cb", [&hooks](int v) {
      // Stored before the hook is called, so the hook can read the new value.
      pf::store().setInt(StoreKeys::cf_use_vessa_main_cb, v);
      if (hooks.changeCfUseVessaMainCB) hooks.changeCfUseVessaMainCB();
    });
    intValue("cf_PFS_And_High", [&hooks](int v) {
      pf::store().setInt(StoreKeys::cf_PFS_And_High, v);
      if (hooks.changeFrameRate) hooks.changeFrameRate();
    });
    intValue("per_get_key_gift", [](int v) { PlayerPrefsUtil::PerGetKeyAndGift(v); });
    intValue("per_get_only_key_or_gift", [](int v) { PlayerPrefsUtil::PerGetOnlyKeyOrGift(v); });
    intValue("IsShowBtnCloseRatePn", [](int v) { PlayerPrefsUtil::isShowBtnCloseRatePn(v); });
    intValue("LvShowRate1", [](int v) { PlayerPrefsUtil::levelShowRating1(v); });
    intValue("LvShowRate2", [](int v) { PlayerPrefsUtil::levelShowRating2(v); });
    intValue("cf_type_battle", [](int v) { PlayerPrefsUtil::TypeBattleFight(v); });
    // Keys cf_level_army0 to cf_level_army9, handed over in that order. Their text is not checked
    // here, so a malformed one does not reject the pass.
    for (int d = 0; d <= 9; ++d) {
      const std::string t = get("cf_level_army" + std::to_string(d));
      if (!t.empty()) plan.push_back([t, &hooks] {
        if (hooks.parInfoArmy) hooks.parInfoArmy(t);
      });
    }
    if (auto t = get("cf_level_maps"); !t.empty()) plan.push_back([t, &hooks] {
      if (hooks.parLevelMaps) hooks.parLevelMaps(t);
    });
    intValue("cf_up_info_ally", [](int v) { PlayerPrefsUtil::IsUpInfoAlly(v); });
    intValue("cf_bonus_gold_first", [](int v) { pf::store().setInt(StoreKeys::Bonus_Gold_First, v); });
    intValue("cf_sensitivity_Android", [](int v) { PlayerPrefsUtil::sensitivity(Clamp{29, 30, 81, 80}.apply(v)); });
    intValue("cf_min_velocity_hoz_Android", [](int v) { PlayerPrefsUtil::minVelocityHoz(Clamp{4, 5, 13, 12}.apply(v)); });
    intValue("cf_max_velocity_hoz_Android", [](int v) { PlayerPrefsUtil::maxVelocityHoz(Clamp{11, 12, 21, 20}.apply(v)); });
    intValue("cf_move_hoz_Android", [](int v) { PlayerPrefsUtil::IsMoveFollowATouch(v); });
    // The remote value is in hundredths: 150 becomes 1.5, and the clamp keeps the result between
    // 0.25 and 2.0.
    intValue("cf_max_dx_move1_Android",
             [](int v) { PlayerPrefsUtil::maxMoveWhen1(static_cast<float>(std::clamp(v, 25, 200)) / 100.0f); });
  } catch (const std::exception& e) {
    // Catching std::exception covers the JSON library's errors as well as PassError. The plan is
    // discarded with its steps unrun.
    pf::log::info("mysdk: ex={}", e.what());
    return false;
  }
  for (auto& step : plan) step();
  pf::log::info("mysdk: parserConfig1");
  return true;
}

// Shows the update prompt from stored values alone. An optional one must also be due, while any
// other nonzero status shows on every call.
void readUpdatePromptAtStart() {
  const auto& st = pf::store();
  // With nothing stored the version test passes, and it is the default status of 0 that keeps the
  // prompt away.
  const int ver = st.getInt(StoreKeys::update_ver, kAppVersion);
  const int status = st.getInt(StoreKeys::update_status, 0);
  const std::string gameid = st.getString(StoreKeys::update_gameid, "");
  const std::string link = st.getString(StoreKeys::update_link, "");
  const int64_t now = pf::clock().nowMs();
  const bool statusShows = status == 1 ? optionalPromptDue(now) : status != 0;
  // The prompt needs somewhere to lead: a gameid of at least 4 characters or a link of at least
  // 11.
  if (ver < kAppVersion || !statusShows || (gameid.size() <= 3 && link.size() < 11)) return;
  if (status == 1) markOptionalShown(now);
  auto& hooks = remoteConfigHooks();
  if (hooks.showUpdate)
    hooks.showUpdate(ver, status, gameid, link, st.getString(StoreKeys::update_title, ""), st.getString(StoreKeys::update_des, ""));
}
