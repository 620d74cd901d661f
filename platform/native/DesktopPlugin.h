#pragma once
// The plug-in on desktop and headless builds: vibration through a haptics hook (the SDL
// front end installs one where a device has a rumble motor), else a log line; language and
// country from the preferred locale (hook) or LC_ALL, LC_MESSAGES, LANG; a random
// advertising identifier (kept by the caller in the store), drawn from the seeded shared
// generator in repeatable runs and from libuuid otherwise; app-open ads and review answered
// as a log line (the simulated ad network shows its own).
#include "platform/native/NativePlugin.h"

#include <optional>
#include <string>

namespace pf {

struct LocaleCodes {
  std::string language;  // "en"
  std::string country;   // "US"
};
// "en_US.UTF-8", "pt-BR", "de" -> codes; C and POSIX give nothing.
std::optional<LocaleCodes> parseLocale(const std::string& text);
// UUID v4 text from 16 random bytes.
std::string formatUuid(const unsigned char bytes[16]);

class DesktopPlugin : public NativePlugin {
public:
  // Both optional. haptics returns false when no device took the pulse.
  std::function<bool(int amplitude, int milliseconds)> haptics;
  std::function<std::optional<LocaleCodes>()> preferredLocale;
  std::function<bool(const std::string&)> urlOpener;
  bool repeatableIds = false;  // headless runs: ids from pf::serviceRandom()

  void vibrate(int amplitude, int milliseconds) override;
  bool appReview() override;
  void configAppOpenAd(int type, int showAt, int showOnFirstOpen, int minSecondsBetween) override;
  void showAppOpenAd() override;
  void getCountryCode(bool requestPermission, Answer onCountry) override;
  void getAdsIdentify(Answer onAdsId) override;
  std::string deviceUniqueId() override;
  std::string getLanguageCode() override;
  bool openUrl(const std::string& url) override;

  LocaleCodes locale() const;
};

}  // namespace pf
