#pragma once
// The start-up objects of the first scene: SDKManager (app start count, the backend login
// and resend sequence, the frame-rate setting, the level play time, the image cache),
// MyAdsHelperBridge (messages from the native plug-in). Where they reach the ad facade or the
// HUD they call hooks, connected by the app; the HUD's room for the top banner is the game's
// UiForAndroid.
#include "platform/scene/Component.h"

#include <functional>
#include <string>

namespace pf {
class HttpClient;
}

class SDKManager : public pf::Component {
public:
  static inline SDKManager* Instance = nullptr;
  static inline int globalCountPlay = 0;
  bool isCoppyLauncherTemplate = true;

  // The front end's frame-rate cap; unset on builds that run at the display's rate.
  static inline std::function<void(int fps)> setTargetFrameRate;
  // Pumped every frame: the HTTP client's retries and the analytics export.
  static inline std::function<void()> pumpServices;

  static void changeFrameRate();

  // Cached pictures: data folder / ("image_" + SHA-256 of the URL + ".dat"), so a remote
  // address can never name a path. Downloads are https only, size-capped, with a timeout.
  static std::string imageCachePath(const std::string& url);
  // The sprite name of url's cached picture (pf::kCachedPicturePrefix + its path).
  static std::string cachedPictureSprite(const std::string& url);
  // Calls cb with the picture's id once url is in the cache: at once when it already is, else
  // after a download. Nothing is called when the address is refused, the download fails or
  // there is no data folder to cache it in.
  void DownloadImageWithCB(const std::string& url, std::function<void(const std::string& id)> cb);
  // The client pictures are downloaded with (the services root's); unset: the backend's.
  static inline pf::HttpClient* pictureClient = nullptr;

  uint32_t ticks() const override { return pf::TickUpdate; }
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
};

class MyAdsHelperBridge : public pf::Component {
public:
  static inline MyAdsHelperBridge* Instance = nullptr;
  static inline bool isFirst = true;  // the next app-open show is the first of the process

  // The facade's side; connected by the app to the ad facade.
  struct Hooks {
    std::function<void(bool isFirst)> showOpenAds;
    std::function<void()> onResignActive;
    std::function<void()> onBecomeActive;
    std::function<void()> waitStatusAdsCloseErr;
  };
  static inline Hooks hooks;

  void showOpenAds(const std::string& text);
  void gameIsResignActive(const std::string& text);
  void gameIsBecomeActive(const std::string& text);
  void requestIDFACallBack(const std::string& text);

  void awake() override;
  void onDestroy() override;
};

// How far the HUD moves down to make room for the top banner: screen height - top of the safe
// area + 80 (pixels used as layout units). 80 on a screen without a notch. The HUD's own
// UiForAndroid (game/) does the moving and asks for the banner.
float bannerHudOffset(int screenHeight, int safeTop);

