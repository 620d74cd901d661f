#pragma once
// AppConfig: the build's identity constants. gameID and verapp are fixed numbers the backend
// and the update prompt compare against; the store package identifier and the web store page
// differ per build, so they are settings with defaults, applied once at start-up before any
// service reads them.
#include <nlohmann/json_fwd.hpp>

#include <string>

class AppConfig {
public:
  AppConfig() = delete;

  static constexpr int gameID = 1013;
  static constexpr int verapp = 101;

  // Store page by package identifier; "{0}" is the identifier.
  static constexpr const char* urlstore = "market://details?id={0}";
  // Default ad step rule ("circle adapter 6, fallback adapter 0").
  static constexpr const char* defaultStepBanner = "cir:6#re:0";
  static constexpr const char* defaultStepFull = "cir:6#re:0";
  static constexpr const char* defaultStepGift = "cir:6#re:0";

  static constexpr const char* defaultAppid = "com.morvane.stampede";
  static constexpr const char* defaultUrlstoreweb = "https://play.google.com/store/apps/details?id={0}";

  // The package identifier (setting "appid").
  static const std::string& appid();
  // The web store page with the package identifier as "{0}" (setting "urlstoreweb").
  static const std::string& urlstoreweb();

  // Applies the settings document ({"appid": "...", "urlstoreweb": "..."}). A missing key, a
  // value of the wrong type or an empty text keeps the default, with a log line.
  static void applySettings(const nlohmann::json& doc);
  // Reads the settings document from a JSON file; an unreadable or malformed file keeps the
  // defaults (one log line). Returns whether the file was read.
  static bool loadSettingsFile(const std::string& path);
  // Back to the built-in defaults.
  static void resetSettings();

  // pattern with every "{0}" replaced by the package identifier.
  static std::string formatWithAppid(const std::string& pattern);
};
