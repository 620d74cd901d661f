/*
 * Keeps the device id, country, language and advertising id in fields backed by the key-value
 * store, and chooses which other game to promote. awake loads the stored values and publishes them
 * to the service settings; start then asks the native plug-in for what is still unknown. Answers
 * return through the main-thread dispatcher and are validated before they reach a field or the
 * store. Promotion works on a stored JSON list and a stored click record: getGamePromo picks a
 * game without a click, and onClickPromoGame records the click and picks again.
 */
#include "services/GameHelper.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/native/NativePlugin.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "progression/GameRes.h"
#include "progression/StoreKeys.h"
#include "services/FIRhelper.h"
#include "services/ServiceSettings.h"
#include "services/VessaMainThreadDispatcher.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <vector>

// Either case passes; onCountryCode lowers it afterwards. The cast matters because isalpha is
// undefined for negative char values.
bool validCountryCode(const std::string& code) {
  return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
         std::isalpha(static_cast<unsigned char>(code[1]));
}

// Letters only, so a tag with a region such as "en-US" is refused, and so is the stored
// placeholder "default".
bool validLanguageCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 3) return false;
  for (unsigned char c : code)
    if (!std::isalpha(c)) return false;
  return true;
}

// Accepts the 8-4-4-4-12 layout of hex digits in either case: 36 characters with dashes at indexes
// 8, 13, 18 and 23.
bool validAdvertisingId(const std::string& id) {
  if (id.size() != 36 || id.rfind("00000000-0000", 0) == 0) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? id[i] != '-' : !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
  }
  return true;
}

void GameHelper::awake() {
  if (!pf::claimInstance(Instance, this)) {
    scene().destroy(gameObject());
    return;
  }
  const auto& st = pf::store();
  deviceid = pf::store().getString("mem_device_id", "");
  if (deviceid.empty()) {
    // Drawn once per install, then kept: the platform's unique id stand-in.
    deviceid = pf::nativePlugin().deviceUniqueId();
    pf::store().setString("mem_device_id", deviceid);
  }
  countryCode = st.getString(StoreKeys::mem_countryCode, "");
  languageCode = st.getString(StoreKeys::mem_languageCode, "default");
  AdsIdentify = st.getString(StoreKeys::key_ads_identify, "");
  // The same prefix is refused by validAdvertisingId. Clearing the field makes start ask the
  // plug-in again.
  if (AdsIdentify.rfind("00000000-0000", 0) == 0) AdsIdentify.clear();
  auto& s = serviceSettings();
  // These callbacks capture nothing and look up Instance at each call, so they give an empty
  // string when there is no helper instead of using a destroyed one.
  s.countryCode = [] { return Instance ? Instance->countryCode : std::string(); };
  s.advertisingId = [] { return Instance ? Instance->AdsIdentify : std::string(); };
  s.deviceId = [] { return Instance ? Instance->deviceid : std::string(); };
}

void GameHelper::start() {
  // The device's language, for the language table (which reads the store at its next pick).
  const std::string language = pf::nativePlugin().getLanguageCode();
  if (validLanguageCode(language) && language != languageCode) {
    languageCode = language;
    pf::store().setString(StoreKeys::mem_languageCode, language);
  }
  // Runs with the stored country, which may be empty, without waiting for the plug-in;
  // onCountryCode runs it again if a valid answer arrives.
  if (configWithRegion) configWithRegion(countryCode);
  // The answers may come on the plug-in's thread: each is handed to the main loop, and the
  // helper is looked up again there in case it went away meanwhile.
  if (countryCode.empty() || countryCode == CountryDefault)
    pf::nativePlugin().getCountryCode(false, [](const std::string& code) {
      // The code is captured by copy because the queued task can run after the plug-in's callback
      // has returned and its reference has ended.
      VessaMainThreadDispatcher::Enqueue([code] {
        if (Instance) Instance->onCountryCode(code);
      });
    });
  if (AdsIdentify.empty())
    pf::nativePlugin().getAdsIdentify([](const std::string& id) {
      VessaMainThreadDispatcher::Enqueue([id] {
        if (Instance) Instance->onAdsIdentify(id);
      });
    });
}

void GameHelper::onDestroy() { pf::releaseInstance(Instance, this); }

void GameHelper::onCountryCode(const std::string& raw) {
  // A refused answer leaves the field and the store as they were, so a country still unknown is
  // asked for again at the next start.
  if (!validCountryCode(raw)) {
    pf::log::info("mysdk: countryCode answer rejected ({} chars)", raw.size());
    return;
  }
  std::string code = raw;
  for (auto& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  countryCode = code;
  pf::log::info("mysdk: countryCode={}", code);
  pf::store().setString(StoreKeys::mem_countryCode, code);
  if (configWithRegion) configWithRegion(countryCode);
}

void GameHelper::onAdsIdentify(const std::string& id) {
  // Never logged: only whether it was taken.
  if (!validAdvertisingId(id)) {
    pf::log::info("mysdk: advertising id answer rejected");
    return;
  }
  AdsIdentify = id;
  pf::store().setString(StoreKeys::key_ads_identify, id);
  pf::log::info("mysdk: advertising id kept");
}

void GameHelper::Vibrate(Type_vibreate kind) {
  // A missing setting counts as on; only a stored 0 silences vibration.
  if (pf::store().getInt(StoreKeys::key_config_vibrate, 1) == 0) return;
  pf::log::info("mysdk Vibrate 1");
  struct Pulse {
    int amplitude, ms;
  };
  // This pulse serves the kinds that have no case below.
  Pulse p{100, 40};
  switch (kind) {
    case Type_vibreate::Vib_Max: p = {100, 200}; break;
    case Type_vibreate::Vib_Error: p = {-1, 70}; break;
    case Type_vibreate::Vib_Success: p = {-1, 60}; break;
    case Type_vibreate::Vib_Waring: p = {-1, 50}; break;
    case Type_vibreate::Vib_Light: p = {100, 50}; break;
    case Type_vibreate::Vib_Medium: p = {100, 60}; break;
    case Type_vibreate::Vib_Heavy: p = {100, 70}; break;
    default: break;
  }
  pf::nativePlugin().vibrate(p.amplitude, p.ms);
}

void GameHelper::rate() { pf::nativePlugin().openUrl("market://details?id=" + serviceSettings().packageName); }

bool GameHelper::appReview() { return pf::nativePlugin().appReview(); }

void GameHelper::requestIDFA() {
  const int at = pf::store().getInt(StoreKeys::lv_show_request_idfa, 2);
  // Storing -1 makes the first test fail from then on, so this happens once: with the default of
  // 2, the first call at level 2 or higher writes it.
  if (at >= 0 && GameRes::Level() >= at) pf::store().setInt(StoreKeys::lv_show_request_idfa, -1);
}

// ---- cross-promotion ----

namespace {

// One day in milliseconds: 24 * 60 * 60 * 1000.
constexpr int64_t kClickLifeMs = 86'400'000;

// Parsing is set not to throw: malformed text yields a value that is not an object, and the result
// is an empty list.
std::vector<PromoGameOb> keptGames(const std::string& text) {
  std::vector<PromoGameOb> out;
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("games") || !doc["games"].is_array()) return out;
  for (const auto& g : doc["games"]) {
    if (!g.is_object()) continue;
    // A missing or non-string field becomes an empty string, so an incomplete game still enters
    // the list.
    auto s = [&](const char* k) { return g.contains(k) && g[k].is_string() ? g[k].get<std::string>() : std::string(); };
    out.push_back({s("name"), s("pkg"), s("appid"), s("icon"), s("link"), s("des")});
  }
  return out;
}

// Empty pieces are kept: ";a,5" split at ';' gives "" and "a,5", and an empty string gives one
// empty piece.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t n = s.find(sep, at);
    out.push_back(s.substr(at, n == std::string::npos ? std::string::npos : n - at));
    if (n == std::string::npos) return out;
    at = n + 1;
  }
}

}  // namespace

// The record is a list of "pkg,milliseconds" entries joined by ';'. Removing an old entry lets
// getGamePromo offer that game again.
void GameHelper::expirePromoClicks() {
  const std::string record = pf::store().getString(StoreKeys::mem_game_promo_click, "");
  if (record.empty()) return;
  const int64_t now = pf::clock().nowMs();
  std::vector<std::string> kept;
  bool expired = false;
  for (const auto& entry : split(record, ';')) {
    if (entry.empty()) continue;
    const auto parts = split(entry, ',');
    int64_t t = 0;
    bool ok = parts.size() == 2;
    if (ok) {
      try {
        size_t used = 0;
        t = std::stoll(parts[1], &used);
        // stoll stops quietly at the first character that is not a digit, so "12x" would read as
        // 12; comparing the used length rejects it. Text without a number, or out of range, throws
        // and is rejected below.
        ok = used == parts[1].size();
      } catch (...) {
        ok = false;
      }
    }
    // A click exactly one day old is still kept. With now at 100,000,000 the limit is 13,600,000,
    // so 13,599,999 expires and 13,600,000 stays.
    if (ok && t < now - kClickLifeMs) {
      expired = true;
      continue;
    }
    if (ok) kept.push_back(entry);
  }
  // The store is written only when a click expired; malformed entries are left out of that rewrite
  // but do not cause one.
  if (!expired) return;
  std::string joined;
  for (const auto& k : kept) joined += (joined.empty() ? "" : ";") + k;
  pf::store().setString(StoreKeys::mem_game_promo_click, joined);
}

// The choice is cached in gamePromoCurr, so repeated calls return the same game until a click
// resets it.
std::optional<PromoGameOb> GameHelper::getGamePromo() {
  if (gamePromoCurr) return gamePromoCurr;
  auto& st = pf::store();
  const std::string keptText = st.getString(StoreKeys::cf_my_game_promo, "");
  const std::string clicks = st.getString(StoreKeys::mem_game_promo_click, "");
  // Even an empty list, {"games":[]}, takes 12 characters, so shorter text cannot name a game.
  if (keptText.size() < 11) return std::nullopt;
  const auto games = keptGames(keptText);
  const std::string willPromo = st.getString(StoreKeys::mem_game_will_promo, "");
  auto clicked = [&](const PromoGameOb& g) { return !g.pkg.empty() && clicks.find(g.pkg) != std::string::npos; };
  std::optional<PromoGameOb> fallback;
  for (size_t i = 0; i < games.size(); ++i) {
    if (clicked(games[i])) continue;
    // A stored name under 5 characters counts as no appointment, and the first game without a
    // click is taken.
    if (willPromo.size() < 5 || willPromo == games[i].pkg) {
      gamePromoCurr = games[i];
      if (games.size() >= 2) {
        // Looks for the game to appoint next, wrapping past the end: with 3 games and i = 2 it
        // tries 0, 1, then 2. The last step returns to the current game, which has no click, so a
        // successor is always found.
        for (size_t step = 1; step <= games.size(); ++step) {
          const auto& next = games[(i + step) % games.size()];
          if (!clicked(next)) {
            st.setString(StoreKeys::mem_game_will_promo, next.pkg);
            break;
          }
        }
      }
      return gamePromoCurr;
    }
    if (!fallback) fallback = games[i];
  }
  // Reached when the appointed game is gone from the list or already clicked: the first game
  // without a click stands in. If there is none, the result stays empty and the next call searches
  // again.
  gamePromoCurr = fallback;
  return gamePromoCurr;
}

void GameHelper::onClickPromoGame() {
  if (!gamePromoCurr) return;
  // A copy is needed, since the reset below empties gamePromoCurr while the link is still to be
  // built.
  const PromoGameOb clicked = *gamePromoCurr;
  auto& st = pf::store();
  st.setString(StoreKeys::mem_game_promo_click, st.getString(StoreKeys::mem_game_promo_click, "") + ";" + clicked.pkg +
                                                    "," + std::to_string(pf::clock().nowMs()));
  // The click must be stored and the cache emptied before getGamePromo runs; otherwise it would
  // return the game just clicked.
  gamePromoCurr.reset();
  FIRhelper::logEvent("click_promo");
  getGamePromo();
  // Remote links are opened only when they are https or market links, by the URL opener.
  std::string link = clicked.link.size() > 10 ? clicked.link : "market://details?id=" + clicked.pkg;
  // The click is already recorded and the next game chosen by now, so a refused link still moves
  // the promotion on.
  if (!pf::url::isSafeRemoteLink(link)) {
    pf::log::info("mysdk: promo link refused (not https or market)");
    return;
  }
  pf::nativePlugin().openUrl(link);
}
