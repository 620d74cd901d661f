#pragma once
// FIRhelper: the analytics side of the services layer. Game code calls the static logEvent
// forms at any time from the main loop. Until the analytics service is ready (statusInitFir
// == 1) events are kept in listWaitLog, in order, to be replayed once it is; no analytics
// service is linked into this build yet, so every event stays in that list for the run.
// Remote configuration (also this class's) is added by its own work.
#include "platform/scene/Component.h"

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

  void awake() override;
  void onDestroy() override;

private:
  static bool isReady() { return Instance && statusInitFir == 1; }
};
