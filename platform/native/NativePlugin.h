#pragma once
// The seam to the app's native plug-in (vibration, in-app review, app-open ads, country and
// language codes, advertising identifier) and to the platform's URL opener. Calls are made
// from the main loop; asynchronous answers may arrive on any thread, each through its own
// callback, so a country code can never be taken for an advertising identifier.
#include <functional>
#include <string>

namespace pf {

class NativePlugin {
public:
  using Answer = std::function<void(const std::string&)>;
  virtual ~NativePlugin() = default;

  virtual void vibrate(int amplitude, int milliseconds) = 0;  // amplitude -1: device default
  virtual bool appReview() = 0;                                // false when the call failed
  virtual void configAppOpenAd(int type, int showAt, int showOnFirstOpen, int minSecondsBetween) = 0;
  virtual void showAppOpenAd() = 0;
  virtual void getCountryCode(bool requestPermission, Answer onCountry) = 0;
  virtual void getAdsIdentify(Answer onAdsId) = 0;
  virtual std::string getLanguageCode() = 0;
  // This install's identifier, asked once and then kept by the caller: a fresh random UUID
  // (the same for every install would merge players in the backend's records).
  virtual std::string deviceUniqueId() = 0;
  // Opens a link with the platform's URL opener, never through a shell. Callers pass only
  // links that passed pf::url::isSafeRemoteLink or that they built themselves.
  virtual bool openUrl(const std::string& url) = 0;
};

// Messages the plug-in sends to the game ("gameIsResignActive", "gameIsBecomeActive",
// "showOpenAds", "requestIDFACallBack"), each with one text. Posted from any thread; the
// receiver (the services' bridge) hands them to the main loop. Unhandled ones are dropped.
using NativeMessageHandler = std::function<void(const std::string& method, const std::string& text)>;
void setNativeMessageHandler(NativeMessageHandler handler);
void postNativeMessage(const std::string& method, const std::string& text);

// The plug-in the game talks to; a DesktopPlugin until the app installs another. Not owned.
NativePlugin& nativePlugin();
void setNativePlugin(NativePlugin* plugin);  // nullptr restores the default

}  // namespace pf
