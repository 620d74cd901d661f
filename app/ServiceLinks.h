#pragma once
// The links between the game and the services layer that neither side may make itself, held
// for one play session (every hook is cleared when it ends):
// - the backend log: the battle's and the bonus's level log, the ad facade's log of every
//   started show;
// - the attribution stream: the track game over's "fail_level" events;
// - the device: its country selects the facade's region rules, the crowd's haptic pulses, the
//   store's rating page, the menu's rating prompt, cross-promotion and the promoted app's icon
//   (downloaded into the picture cache);
// - the remote configuration: the per-region ad rules and the facade's app-open type, the level
//   and army documents to the level controller, the update prompt to its panel.
namespace app {

struct ServiceLinks {
  ServiceLinks();
  ~ServiceLinks();
  ServiceLinks(const ServiceLinks&) = delete;
  ServiceLinks& operator=(const ServiceLinks&) = delete;
};

}  // namespace app
