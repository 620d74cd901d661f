#pragma once
// The links between the game and the services layer that neither side may make itself: the
// battle's and the bonus's level log to the backend, the remote per-region ad rules to the ad
// facade, and the menu's rating prompt and cross-promotion to the device helper. Held for one play session; the hooks are cleared when it ends.
namespace app {

struct ServiceLinks {
  ServiceLinks();
  ~ServiceLinks();
  ServiceLinks(const ServiceLinks&) = delete;
  ServiceLinks& operator=(const ServiceLinks&) = delete;
};

}  // namespace app
