#pragma once
// The ad side of the services scene: the simulated networks ("max", "admob") and the objects
// that drive them: one adapter per network (registry ids 6, 0 and the placeholder 4), the
// per-frame network clock and the facade, wired as the first scene holds them.
//
//   auto nets = AdNetworks::create({.settingsJson = text, .seed = 7});
//   AdsHelper& ads = addAdsObjects(scene, *nets);
#include "platform/ads/SimAdNetwork.h"

#include <memory>
#include <string>

namespace pf {
class Scene;
class SimAdNetworkDriver;
}  // namespace pf
class AdsHelper;
class AdsMax;
class AdsAdmod;
class AdsOverlay;

struct AdNetworksDef {
  std::string settingsJson;  // empty: healthy networks
  uint32_t seed = 1;
};

// Owns the networks and makes them the process's "max" and "admob" while it lives. It must
// outlive every scene that uses them.
class AdNetworks {
public:
  static std::unique_ptr<AdNetworks> create(const AdNetworksDef& def);
  ~AdNetworks();
  pf::SimAdNetwork& max() { return *max_; }
  pf::SimAdNetwork& admob() { return *admob_; }
  // The network whose full-screen ad is up, or nullptr.
  pf::SimAdNetwork* showing();

private:
  AdNetworks() = default;
  std::unique_ptr<pf::SimAdNetwork> max_, admob_;
};

struct AdsObjects {
  AdsHelper* ads = nullptr;
  AdsMax* max = nullptr;
  AdsAdmod* admob = nullptr;
  pf::SimAdNetworkDriver* driver = nullptr;
  AdsOverlay* overlay = nullptr;  // what the networks show, above the game
};

// Creates the adapters, the network clock, the on-screen overlay and the facade (in that order, inside one
// instantiate scope so the facade wakes with its adapters set). settle: see SimAdNetworkDriver.
AdsObjects addAdsObjects(pf::Scene& scene, AdNetworks& networks, bool settle = true);

// Reads a network settings file (a resource path under assets/ or any file path); nullopt and
// one log line when it cannot be read.
std::optional<std::string> readAdNetworkSettings(const std::string& path);
