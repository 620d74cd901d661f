#pragma once
// ObjectAdsCf: one set of ad pacing and waterfall rules (which networks in which order per
// format, daily caps, intervals, the first level, the every-Nth-call numbers). Always built
// from the store first; remote configuration overwrites fields; the configuration the facade
// selects writes itself back (saveAllConfig) so the next launch starts from it.
#include "ads/AdsStepText.h"

#include <map>
#include <string>
#include <vector>

class ObjectAdsCf {
public:
  // The step rule every format falls back to when its stored lists come out empty.
  static constexpr const char* DEFAULT_STEP = "cir:6#re:0";

  std::string countrycode = "default";
  int countWaitSplash = 6;
  int typeBanner = 0;
  std::vector<int> bnStepShowCircle, bnStepShowRe;
  std::vector<int> nativeStepShow;
  int fullTotalOfday = 0;
  int fullLevelStart = 0;
  int fullDeltatime = 0;  // ms
  int fullDefaultNumover = 2;
  std::vector<IntervalLevelShowfull> listIntervalShow;
  std::vector<int> fullStepShowCircle, fullStepShowRe;
  int giftTotalOfday = 0;
  int giftDeltatime = 0;  // ms
  std::vector<int> giftStepShowCircle, giftStepShowRe;
  int typeLoadStart = 1;

  // Sets the construction values, names the configuration, then reads the store.
  explicit ObjectAdsCf(std::string name = "default");

  void loadFromPlayerPrefs();
  void saveAllConfig() const;
  void saveBNConfig() const;
  void saveFullConfig() const;
  void saveGiftConfig() const;

  void parSerStepBN(const std::string& text);
  void parSerStepFull(const std::string& text);
  void parSerStepGift(const std::string& text);
  void parSerStepNative(const std::string& text);
  void parserIntervalnumoverfull(const std::string& text);
  std::string listIntervaltoString() const { return formatIntervalText(listIntervalShow); }
  // A low-memory device (at most 2999 MB) takes its banners from registry id 0 alone.
  static bool changeTypeBanner();

  // N of the every-Nth-call rule for a level: the first interval holding it, else the default.
  int numOverFor(int level) const;
};

// Fills regions from the remote per-region table ("ads_region_android"): member name = region
// key, member value = that region's settings. Each configuration starts from the store. On a
// malformed document (not JSON, not an object, a region that is not an object, a missing
// required member, a value that is not a number) one "mysdk: ex=" line is logged and false is
// returned; the regions added before the fault stay.
bool parseAdsRegionTable(const std::string& json, std::map<std::string, ObjectAdsCf>& regions);
