#pragma once
// Addresses and identities the services read. Every address is a setting: the app fills
// these from its command line before the services start; tests point them at local servers.
#include <filesystem>
#include <functional>
#include <string>

struct ServiceSettings {
  // The game's backend; the event log posts under "<backendAddress>api/". Empty: no backend
  // is configured and the event log sends and keeps nothing.
  std::string backendAddress;
  // Where the keep file and the analytics log live; empty: events are not kept on disk.
  std::filesystem::path dataDir;
  int gameId = 1013;
  int verapp = 101;
  std::string packageName = "com.morvane.stampede";
  // OTLP/HTTP logs endpoint ("http://host:4318/v1/logs"); empty: no export.
  std::string otlpLogsUrl;
  // Remote configuration document: an https address or a local file.
  std::string remoteConfigUrl;
  std::string remoteConfigFile;

  // Device identity as the event log sends it; filled by GameHelper.
  std::function<std::string()> countryCode;
  std::function<std::string()> advertisingId;
  std::function<std::string()> deviceId;
};

ServiceSettings& serviceSettings();
