/*
 * Sends named events to the analytics pipeline, holding them in a waiting list until the service
 * is ready. The object's awake loads stored settings, and start then runs initServices, which
 * marks the service ready, sends "login", replays the waiting events in order and finally asks for
 * the remote configuration. The push token is kept both in memory and in the store.
 */
#include "services/FIRhelper.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "progression/StoreKeys.h"
#include "services/AnalyticsPipeline.h"

#include <utility>

namespace {

void send(const std::string& name, std::vector<std::pair<std::string, AnalyticsEvent::Value>> params = {}) {
  AnalyticsEvent e;
  e.name = name;
  e.params = std::move(params);
  analyticsPipeline().record(std::move(e));
}

// Enough of a token to tell two apart in a log, never enough to use it.
std::string redacted(const std::string& secret) {
  // Tokens of up to six characters are masked completely, since four visible ones would reveal
  // most of them. "abcdefgh" becomes "abcd***".
  return secret.size() <= 6 ? std::string("***") : secret.substr(0, 4) + "***";
}

}  // namespace

void FIRhelper::logEvent(const std::string& title) {
  if (isReady()) {
    send(title);
  } else {
    QueueLogFir rec;
    rec.nameevent = title;
    listWaitLog.push_back(std::move(rec));
    pf::log::info("mysdk: firhelper memlog={}", title);
  }
  pf::log::info("mysdk: fir log1 event={}", title);
}

void FIRhelper::logEvent(const std::string& name, const std::string& parameter, int value) {
  if (isReady()) {
    send(name, {{parameter, static_cast<int64_t>(value)}});
  } else {
    QueueLogFir rec;
    rec.nameevent = name;
    rec.paramName = parameter;
    rec.vaInt = value;
    listWaitLog.push_back(std::move(rec));
    pf::log::info("mysdk: firhelper memlog={}, param={}, int value={}", name, parameter, value);
  }
  pf::log::info("mysdk: fir log2 event={}", name);
}

void FIRhelper::logEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  if (isReady()) {
    send(name, {{parameter, value}});
  } else {
    QueueLogFir rec;
    rec.nameevent = name;
    rec.paramName = parameter;
    rec.vaString = value;
    listWaitLog.push_back(std::move(rec));
    pf::log::info("mysdk: firhelper memlog={}, param={}, string value={}", name, parameter, value);
  }
  pf::log::info("mysdk: fir log3 event={}", name);
}

void FIRhelper::setUserProperty(const std::string& name, const std::string& property) {
  // Does not check readiness or use the waiting list, so a property set early is recorded ahead of
  // "login".
  send("user_property", {{"name", name}, {"value", property}});
}

void FIRhelper::awake() {
  // A duplicate leaves before the store is read, so it does not count as another open.
  if (!pf::claimInstance(Instance, this)) {
    scene().destroy(gameObject());
    return;
  }
  auto& st = pf::store();
  verapp = st.getInt(StoreKeys::mem_verapp, 101);
  isPostData = st.getInt(StoreKeys::mem_post_data, 0);
  gcm_id = st.getString(StoreKeys::get_gcm_id, "");
  const int opens = st.getInt(StoreKeys::count_open_show_ads_open, 0);
  // The count stops at INT32_MAX, because adding 1 there would overflow a signed int.
  st.setInt(StoreKeys::count_open_show_ads_open, opens < INT32_MAX ? opens + 1 : opens);
  // Events logged before this object existed stay queued: they are replayed at readiness.
}

void FIRhelper::start() {
  pf::log::info("mysdk: fir Start 0");
  if (readUpdatePrompt) readUpdatePrompt();
  // The game's own pipeline has no dependencies to resolve: it is available at once.
  pf::log::info("mysdk: fir dependencies available, ready");
  initServices();
}

void FIRhelper::initServices() {
  if (statusInitFir == 1) return;
  // Set before anything is sent, so a repeated call returns above and cannot send "login" or
  // replay the list twice.
  statusInitFir = 1;
  send("login");
  std::vector<QueueLogFir> waiting;
  // Swapping empties the shared list and leaves the loop a private copy, which stays valid even if
  // a pipeline observer logs an event during the replay. Replayed events are stamped with the time
  // of the replay, since the waiting record passes on no time.
  waiting.swap(listWaitLog);
  for (const auto& rec : waiting) {
    // The integer is tested first; NO_INT marks a record without one. A record with neither value
    // is sent by name alone.
    if (rec.vaInt != QueueLogFir::NO_INT) send(rec.nameevent, {{rec.paramName, static_cast<int64_t>(rec.vaInt)}});
    else if (!rec.vaString.empty()) send(rec.nameevent, {{rec.paramName, rec.vaString}});
    else send(rec.nameevent);
  }
  pf::log::info("mysdk: fir messaging initialised");
  if (fetchRemoteConfig) fetchRemoteConfig();
}

void FIRhelper::onTokenReceived(const std::string& token) {
  pf::log::info("mysdk: Token: {}", redacted(token));
  gcm_id = token;
  // AdjustHelper reads this same key when it computes the digest for its events.
  pf::store().setString(StoreKeys::get_gcm_id, token);
}

void FIRhelper::onDestroy() {
  // Compared before the release, while Instance can still point here. A rejected duplicate being
  // destroyed must not reset the readiness of the active object.
  if (Instance == this) statusInitFir = 0;
  pf::releaseInstance(Instance, this);
}
