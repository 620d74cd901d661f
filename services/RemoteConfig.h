#pragma once
// Remote configuration: a JSON document of named values (texts, numbers, or embedded JSON)
// applied to the store and to live objects in one pass. The pass is checked whole before
// anything is written: a document that fails part-way changes nothing, and says why once in
// the log ("mysdk: ex=..."). Text handling is kept apart from fetching so it can be fuzzed.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Values by name, as text: numbers as their decimal text, embedded objects as JSON text.
using RemoteValues = std::map<std::string, std::string>;

// Parses the fetched document; nullopt (with the reason) unless it is a JSON object.
std::optional<RemoteValues> parseRemoteDocument(const std::string& text, std::string* error = nullptr);

// One region's ad rules from "ads_region_android". Required members are always set.
struct RegionAdsConfig {
  std::string region;
  int typeBanner = 0;
  int fullTotalOfday = 0;
  int fullLevelStart = 0;
  int fullDefaultNumover = 0;
  int fullDeltatime = 0;  // ms
  int giftTotalOfday = 0;
  int giftDeltatime = 0;  // ms
  std::optional<std::string> interval_showfull;
  std::optional<std::string> step_show_banner, step_show_native, step_show_full, step_show_gift;
  std::optional<int> cf_show_splash_wait;
};

struct AppOpenPluginConfig {
  int type = 0;
  int showAt = -1;
  int showFirstOpen = 0;
  int minDeltaTime = 30;
};

// Live objects the pass reaches beyond the store. Each may be unset.
struct RemoteConfigHooks {
  // The new per-region table, built aside, handed over whole on success; the ad facade
  // connects this to its region map and selects the device's region.
  std::function<void(const std::vector<RegionAdsConfig>&)> adRegions;
  std::function<void(const AppOpenPluginConfig&)> configAppOpenAd;
  std::function<void()> changeCfUseVessaMainCB;
  std::function<void()> changeFrameRate;
  std::function<void(const std::string&)> parInfoArmy;
  std::function<void(const std::string&)> parLevelMaps;
  std::function<void(int version, int status, const std::string& gameid, const std::string& link,
                     const std::string& title, const std::string& des)>
      showUpdate;
  // The facade's app-open type (its typeShowAnd), the default for "cf_open_ad_type"; unset: 0.
  std::function<int()> typeShowAnd;
  // The device's region key ("default" when unknown), for the ad rules written to the store.
  std::function<std::string()> countryCode;
};
RemoteConfigHooks& remoteConfigHooks();

// Applies every group. True when the pass succeeded (and was applied).
bool parserConfig(const RemoteValues& values);

// Integer parse of a remote number: JSON number text or numeric text, no overflow;
// nullopt when it is not a whole number in the 32-bit range.
std::optional<int32_t> remoteInt(const std::string& text);
std::optional<float> remoteFloat(const std::string& text);

// The update prompt at start-up from stored values (first frame of FIRhelper).
void readUpdatePromptAtStart();
