/*
 * Holds one set of ad rules and moves it between the preference store, the short text forms and a
 * remote JSON table. Construction reads the store, the table parser then overwrites fields region
 * by region, and the save methods write the current fields back. Step texts pass through the
 * parSer methods, which is where the low-memory banner rule is applied. A few table settings go
 * straight to the store and so are shared by all regions.
 */
#include "ads/ObjectAdsCf.h"

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

PlayerPrefsUtil& cfPrefs() { return PlayerPrefsUtil::Instance(); }

}  // namespace

ObjectAdsCf::ObjectAdsCf(std::string name) : countrycode(std::move(name)) { loadFromPlayerPrefs(); }

// The defaults given here apply when a key is absent and replace the header's initial values, for
// example 200 full-screen ads a day instead of 0.
void ObjectAdsCf::loadFromPlayerPrefs() {
  countrycode = cfPrefs().getString(StoreKeys::cf_countrycode, "default");
  countWaitSplash = cfPrefs().getInt(StoreKeys::cf_wait_splash, 6);
  typeBanner = cfPrefs().getInt(StoreKeys::cf_typeBanner, 0);
  parSerStepBN(cfPrefs().getString(StoreKeys::cf_step_banner, DEFAULT_STEP));
  // A stored text can be present yet hold no usable id, such as "cir:x". Both lists are then empty
  // and the default rule is applied, so the format still has a network to ask. Full-screen and
  // gift rules do the same below; the native list has no such fallback.
  if (bnStepShowCircle.empty() && bnStepShowRe.empty()) parSerStepBN(DEFAULT_STEP);
  parSerStepNative(cfPrefs().getString(StoreKeys::cf_step_native, "0,10"));
  fullTotalOfday = cfPrefs().getInt(StoreKeys::cf_fullTotalOfday, 200);
  fullLevelStart = cfPrefs().getInt(StoreKeys::cf_fullLevelStart, 2);
  fullDefaultNumover = cfPrefs().getInt(StoreKeys::cf_fulldefaultnumover, 1);
  parserIntervalnumoverfull(cfPrefs().getString(StoreKeys::cf_fullNumover, ""));
  fullDeltatime = cfPrefs().getInt(StoreKeys::cf_fullDeltatime, 30000);
  typeLoadStart = cfPrefs().getInt(StoreKeys::cf_type_full_start, 1);
  parSerStepFull(cfPrefs().getString(StoreKeys::cf_step_full, DEFAULT_STEP));
  if (fullStepShowCircle.empty() && fullStepShowRe.empty()) parSerStepFull(DEFAULT_STEP);
  giftTotalOfday = cfPrefs().getInt(StoreKeys::cf_giftTotalOfday, 200);
  giftDeltatime = cfPrefs().getInt(StoreKeys::cf_giftDeltatime, 30000);
  parSerStepGift(cfPrefs().getString(StoreKeys::cf_step_gift, DEFAULT_STEP));
  if (giftStepShowCircle.empty() && giftStepShowRe.empty()) parSerStepGift(DEFAULT_STEP);
}

void ObjectAdsCf::saveAllConfig() const {
  cfPrefs().setInt(StoreKeys::cf_wait_splash, countWaitSplash);
  saveBNConfig();
  saveFullConfig();
  saveGiftConfig();
}

// Writes the lists in effect, not the text they came from: where the low-memory rule replaced the
// configured text, the replacement is stored.
void ObjectAdsCf::saveBNConfig() const {
  cfPrefs().setString(StoreKeys::cf_step_banner, formatStepText(bnStepShowCircle, bnStepShowRe));
}

void ObjectAdsCf::saveFullConfig() const {
  cfPrefs().setInt(StoreKeys::cf_fullTotalOfday, fullTotalOfday);
  cfPrefs().setInt(StoreKeys::cf_fullLevelStart, fullLevelStart);
  cfPrefs().setInt(StoreKeys::cf_fulldefaultnumover, fullDefaultNumover);
  cfPrefs().setString(StoreKeys::cf_fullNumover, listIntervaltoString());
  cfPrefs().setInt(StoreKeys::cf_fullDeltatime, fullDeltatime);
  cfPrefs().setInt(StoreKeys::cf_type_full_start, typeLoadStart);
  // Two empty lists are stored as an empty text, which a newly built configuration answers with
  // DEFAULT_STEP.
  cfPrefs().setString(StoreKeys::cf_step_full, formatStepText(fullStepShowCircle, fullStepShowRe));
}

void ObjectAdsCf::saveGiftConfig() const {
  cfPrefs().setInt(StoreKeys::cf_giftTotalOfday, giftTotalOfday);
  cfPrefs().setInt(StoreKeys::cf_giftDeltatime, giftDeltatime);
  cfPrefs().setString(StoreKeys::cf_step_gift, formatStepText(giftStepShowCircle, giftStepShowRe));
}

void ObjectAdsCf::parSerStepBN(const std::string& text) {
  if (text.empty()) return;
  // On a low-memory device any non-empty text is replaced by "cir:0". That has no "re:" part, so
  // the re list keeps what it had.
  const std::string used = changeTypeBanner() ? "cir:0" : text;
  pf::log::info("mysdk: parSerStepBN={}", used);
  applyStepText(used, bnStepShowCircle, bnStepShowRe);
}

void ObjectAdsCf::parSerStepFull(const std::string& text) {
  if (text.empty()) return;
  pf::log::info("mysdk: parSerStepFull={}", text);
  applyStepText(text, fullStepShowCircle, fullStepShowRe);
}

void ObjectAdsCf::parSerStepGift(const std::string& text) {
  if (text.empty()) return;
  pf::log::info("mysdk: parSerStepGift={}", text);
  applyStepText(text, giftStepShowCircle, giftStepShowRe);
}

// Takes a plain id list such as "0,10", without prefixes. A non-empty text with no valid id leaves
// the list empty.
void ObjectAdsCf::parSerStepNative(const std::string& text) {
  if (text.empty()) return;
  pf::log::info("mysdk: parSerStepNative={}", text);
  nativeStepShow.clear();
  appendAdsIds(text, nativeStepShow);
}

// Unlike the step parsers, an empty text is not ignored: it clears the intervals, and numOverFor
// then gives the default for every level.
void ObjectAdsCf::parserIntervalnumoverfull(const std::string& text) {
  listIntervalShow = parseIntervalText(text);
}

// Only system memory decides; graphics memory is just logged. 2999 gives true, 3000 gives false.
bool ObjectAdsCf::changeTypeBanner() {
  const pf::DeviceInfo& d = pf::device();
  pf::log::info("mysdk: systemMemorySize={}", d.systemMemoryMb);
  pf::log::info("mysdk: graphicsMemorySize={}", d.graphicsMemoryMb);
  if (d.systemMemoryMb > 2999) return false;
  pf::log::info("mysdk: Android changeTypeBanner to static banner");
  return true;
}

// Both ends of a range count, and list order settles overlaps. With "1,10,3;11,50,2" and a default
// of 1, level 10 gives 3, level 11 gives 2 and level 51 gives 1.
int ObjectAdsCf::numOverFor(int level) const {
  for (const IntervalLevelShowfull& it : listIntervalShow)
    if (it.startlevel <= level && level <= it.endLevel) return it.deltal4Show;
  return fullDefaultNumover;
}

namespace {

using nlohmann::json;

// Carries the reason from the member readers below up to parseAdsRegionTable, which catches and
// logs it.
struct RegionError {
  std::string what;
};

int intMember(const json& region, const char* name, int scale = 1) {
  const auto it = region.find(name);
  if (it == region.end()) throw RegionError{std::string("missing member ") + name};
  // Integers only: 30.0 and "30" are both refused.
  if (!it->is_number_integer()) throw RegionError{std::string(name) + " is not a number"};
  // Scaled in 64 bits so the range check sees the real product: with scale 1000, 2147483 still
  // fits an int and 2147484 is refused.
  const int64_t v = it->get<int64_t>() * scale;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw RegionError{std::string(name) + " is out of range"};
  return static_cast<int>(v);
}

// Optional members: absent leaves the store-loaded value; present must be of its kind.
bool optInt(const json& region, const char* name, int& out) {
  if (!region.contains(name)) return false;
  out = intMember(region, name);
  return true;
}
// out is written only when the member is present and is a text; the result tells the caller
// whether to use it.
bool optText(const json& region, const char* name, std::string& out) {
  const auto it = region.find(name);
  if (it == region.end()) return false;
  if (!it->is_string()) throw RegionError{std::string(name) + " is not a text"};
  out = it->get<std::string>();
  return true;
}

}  // namespace

bool parseAdsRegionTable(const std::string& text, std::map<std::string, ObjectAdsCf>& regions) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line tests.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    pf::log::warn("mysdk: ex=ads region table is not a JSON object");
    return false;
  }
  try {
    for (const auto& [name, region] : doc.items()) {
      if (!region.is_object()) throw RegionError{"region " + name + " is not an object"};
      // Building from the store first means that a region without, say, "step_show_full" keeps the
      // stored rule.
      ObjectAdsCf cf(name);
      cf.typeBanner = intMember(region, "typeBanner");
      cf.fullTotalOfday = intMember(region, "fullTotalOfday");
      cf.fullLevelStart = intMember(region, "fullLevelStart");
      cf.fullDefaultNumover = intMember(region, "defaultFullNumover");
      // The table gives seconds and the field holds milliseconds: 30 becomes 30000.
      cf.fullDeltatime = intMember(region, "fullDeltatime", 1000);
      cf.giftTotalOfday = intMember(region, "giftTotalOfday");
      cf.giftDeltatime = intMember(region, "giftDeltatime", 1000);
      // v and s are reused for all optional members, so use them only after a true result;
      // otherwise they may hold an earlier member's value.
      int v = 0;
      std::string s;
      // This key belongs to no region. Regions are visited in name order, so the last one that has
      // the member decides the stored value, and it stays stored even if a later member is faulty.
      if (optInt(region, "Sdk_version_show_banner", v)) cfPrefs().setInt(StoreKeys::android_build_ver_show_bn, v);
      if (optText(region, "interval_showfull", s)) cf.parserIntervalnumoverfull(s);
      if (optText(region, "step_show_banner", s)) cf.parSerStepBN(s);
      if (optText(region, "step_show_native", s)) cf.parSerStepNative(s);
      if (optText(region, "step_show_full", s)) cf.parSerStepFull(s);
      if (optText(region, "step_show_gift", s)) cf.parSerStepGift(s);
      if (optInt(region, "cf_show_splash_wait", v)) {
        cf.countWaitSplash = v;
        cfPrefs().setInt(StoreKeys::cf_wait_splash, v);
      }
      if (optInt(region, "cf_open_ad_type", v)) cfPrefs().setInt(StoreKeys::cf_open_ad_type, v);
      if (optInt(region, "cf_open_ad_level_show", v)) cfPrefs().setInt(StoreKeys::cf_open_ad_level_show, v);
      if (optInt(region, "cf_count_open_show_ads_open", v))
        cfPrefs().setInt(StoreKeys::cf_count_open_show_ads_open, v);
      // Reached only when the whole region was read, so a faulty one is not added half filled. A
      // region already in the map under this name is replaced.
      regions.insert_or_assign(name, std::move(cf));
    }
  } catch (const RegionError& e) {
    // The first fault ends the loop, so regions after it are not read.
    pf::log::warn("mysdk: ex={}", e.what);
    return false;
  }
  return true;
}
