#pragma once
// GameHelper: the device's identity (country and language codes, advertising identifier)
// and the device services game code calls: vibration, store page, in-app review, the
// advertising-identifier request mark, and the cross-promotion offer. Answers from the
// native plug-in come back on the main loop through the dispatcher. Main loop only.
#include "platform/scene/Component.h"

#include <functional>
#include <optional>
#include <string>

enum class Type_vibreate { Vib_Max = 0, Vib_Error, Vib_Success, Vib_Waring, Vib_Light, Vib_Medium, Vib_Heavy, Vib_Min };

struct PromoGameOb {
  std::string name, pkg, appid, icon, link, des;
};

// Answers from the plug-in are told apart and checked: a country code is two letters, an
// advertising identifier is a UUID that is not the all-zero "limit ad tracking" value.
bool validCountryCode(const std::string& code);
bool validLanguageCode(const std::string& code);  // two or three letters
bool validAdvertisingId(const std::string& id);

class GameHelper : public pf::Component {
public:
  static inline GameHelper* Instance = nullptr;
  static constexpr const char* CountryDefault = "default";

  std::string deviceid;
  std::string countryCode;
  std::string languageCode = "default";
  std::string AdsIdentify;

  // The facade's region selection (AdsHelper::configWithRegion); connected by the services root.
  static inline std::function<void(const std::string& country)> configWithRegion;

  void Vibrate(Type_vibreate kind);
  void rate();
  bool appReview();
  void requestIDFA();

  // Cross-promotion (the kept list in the store).
  std::optional<PromoGameOb> getGamePromo();
  void onClickPromoGame();
  static void expirePromoClicks();  // at start: forget clicks older than 24 hours

  void onCountryCode(const std::string& code);  // main loop
  void onAdsIdentify(const std::string& id);    // main loop

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  std::optional<PromoGameOb> gamePromoCurr;
};
