#pragma once
// FIRhelper: analytics and remote configuration. Game code calls the static logEvent forms at
// any time from the main loop. Until the analytics service is ready (statusInitFir == 1)
// events are kept in listWaitLog, in order, and replayed once it is. The service here is the
// game's own analytics pipeline (JSON-lines file, OTLP export), ready once this object's
// first frame has run its start-up.
#include "platform/scene/Component.h"

#include <functional>
#include <string>
#include <vector>

// One event waiting for the analytics service.
struct QueueLogFir {
  static constexpr int NO_INT = -1'000'000;  // vaInt holds no value

  std::string nameevent;
  std::string paramName;  // empty: a plain event
  int vaInt = NO_INT;
  std::string vaString;   // empty: no text value
};

class FIRhelper : public pf::Component {
public:
  static inline FIRhelper* Instance = nullptr;
  // 1 once the analytics service is initialised; anything else means not ready.
  static inline int statusInitFir = 0;
  // Process-wide, in memory only.
  static inline std::vector<QueueLogFir> listWaitLog;

  static void logEvent(const std::string& title);
  static void logEvent(const std::string& name, const std::string& parameter, int value);
  static void logEvent(const std::string& name, const std::string& parameter, const std::string& value);
  void setUserProperty(const std::string& name, const std::string& property);

  // Store-backed fields read at creation.
  int verapp = 101;
  int isPostData = 0;
  std::string gcm_id;

  // Runs the remote-configuration fetch once the service is ready; set by the services root.
  static inline std::function<void()> fetchRemoteConfig;
  // Update prompt state read on the first frame; set by the remote configuration.
  static inline std::function<void()> readUpdatePrompt;

  // The service is available: readiness, the login event, the queue replayed, then the fetch.
  void initServices();
  // Push messaging hands over its token (kept in the store, never logged in full).
  void onTokenReceived(const std::string& token);

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  static bool isReady() { return Instance && statusInitFir == 1; }
};
