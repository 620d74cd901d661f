/*
 * Builds the two simulated ad networks and wires them into a scene. AdNetworks::create parses one
 * settings text for both and registers them by name; addAdsObjects then creates the facade, its
 * adapters, the network clock and the overlay around those same two networks. The scene objects
 * hold plain pointers to them, so the AdNetworks object must exist first and outlive the scene.
 * readAdNetworkSettings fetches a settings text from a file or a resource.
 */
#include "ads/AdsSetup.h"

#include "ads/AdsAdmod.h"
#include "ads/AdsHelper.h"
#include "ads/AdsMax.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsStart.h"
#include "platform/ads/SimAdNetworkDriver.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"


std::unique_ptr<AdNetworks> AdNetworks::create(const AdNetworksDef& def) {
  std::unique_ptr<AdNetworks> n(new AdNetworks());
  // Both branches yield a temporary string, which the const reference keeps alive to the end of
  // the function.
  const std::string& json = def.settingsJson.empty() ? std::string("{}") : def.settingsJson;
  n->max_ = std::make_unique<pf::SimAdNetwork>(
      pf::SimAdNetworkDef{.name = "max", .behaviour = pf::parseAdNetworkBehaviour(json, "max"), .seed = def.seed});
  // A seed derived from the first keeps the two networks from starting on the same number: seed 1
  // gives 1 and 38.
  n->admob_ = std::make_unique<pf::SimAdNetwork>(pf::SimAdNetworkDef{
      .name = "admob", .behaviour = pf::parseAdNetworkBehaviour(json, "admob"), .seed = def.seed * 31u + 7u});
  pf::setAdNetwork("max", n->max_.get());
  pf::setAdNetwork("admob", n->admob_.get());
  return n;
}

AdNetworks::~AdNetworks() {
  // Unregisters only its own network. If a newer AdNetworks was created before this one died, the
  // name already belongs to that one and must stay.
  if (pf::adNetwork("max") == max_.get()) pf::setAdNetwork("max", nullptr);
  if (pf::adNetwork("admob") == admob_.get()) pf::setAdNetwork("admob", nullptr);
}

pf::SimAdNetwork* AdNetworks::showing() {
  if (max_->screen().full) return max_.get();
  if (admob_->screen().full) return admob_.get();
  return nullptr;
}

AdsObjects addAdsObjects(pf::Scene& scene, AdNetworks& networks, bool settle) {
  AdsObjects o;
  pf::Scene::InstantiateScope scope(scene);
  pf::GameObject& root = scene.createObject("AdsHelper");
  o.ads = &root.addComponent<AdsHelper>();

  pf::GameObject& maxObj = scene.createObject("AdsMax");
  o.max = &maxObj.addComponent<AdsMax>();
  o.max->sdk = &networks.max();
  o.max->adsType = 6;
  o.max->android_app_id = "stampede-max-key";
  o.max->android_full_id = "max-inter";
  o.max->android_gift_id = "max-reward";
  o.max->android_bn_id = "max-banner";

  pf::GameObject& admobObj = scene.createObject("AdsAdmob");
  o.admob = &admobObj.addComponent<AdsAdmod>();
  o.admob->sdk = &networks.admob();
  o.admob->adsType = 0;
  o.admob->android_app_id = "ca-app-pub-stampede";
  o.admob->android_full_id = "ca-app-pub-inter";
  o.admob->android_splash_id = "ca-app-pub-appopen";
  o.admob->android_gift_id = "ca-app-pub-reward";
  o.admob->android_bn_id = "ca-app-pub-banner";
  o.admob->android_native_id = "ca-app-pub-native";

  pf::GameObject& startObj = scene.createObject("AdsStart");
  auto& start = startObj.addComponent<AdsStart>();
  start.adsType = 4;

  // The facade copies this table into listAds when it wakes, so it has to be filled before then.
  // Each key repeats the adapter's adsType.
  o.ads->adapterSettings = {{6, o.max}, {0, o.admob}, {4, &start}};

  o.driver = &scene.createObject("AdNetworkClock").addComponent<pf::SimAdNetworkDriver>();
  o.driver->networks = {&networks.max(), &networks.admob()};
  o.driver->settle = settle;

  o.overlay = &scene.createObject("AdsOverlay").addComponent<AdsOverlay>();
  o.overlay->networks = &networks;
  return o;
}

std::optional<std::string> readAdNetworkSettings(const std::string& path) {
  // A file path first (the command line names files); else a resource such as "Ads/networks".
  constexpr size_t kMaxSettingsBytes = 1u << 20;  // a settings document is a few hundred bytes
  pf::FileText file = pf::readRegularFile(path, kMaxSettingsBytes);
  if (file.ok()) return std::move(file.text);
  // A file that exists but is refused ends the search, so a resource of the same name cannot hide
  // the problem; only a missing file falls through to the resources.
  if (!file.missing) {
    pf::log::error("mysdk: ad network settings {} refused: {}; the networks stay healthy", path, file.why);
    return std::nullopt;
  }
  std::optional<std::filesystem::path> found;
  std::string error;
  if (auto text = pf::resources().readResource(path, ".json", found, error)) return text;
  pf::log::warn("mysdk: ad network settings {} cannot be read; the networks stay healthy", path);
  return std::nullopt;
}
