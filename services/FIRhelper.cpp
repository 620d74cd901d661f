#include "services/FIRhelper.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"

#include <utility>

// With no analytics SDK in the build, "ready" can only be reached by a future service
// start-up; the ready branches log what would be sent so the stream stays visible.

void FIRhelper::logEvent(const std::string& title) {
  if (isReady()) {
    pf::log::info("mysdk: firhelper event={}", title);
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
    pf::log::info("mysdk: firhelper event={}, param={}, int value={}", name, parameter, value);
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

void FIRhelper::logEvent(const std::string& name, const std::string& parameter,
                         const std::string& value) {
  if (isReady()) {
    pf::log::info("mysdk: firhelper event={}, param={}, string value={}", name, parameter, value);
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

void FIRhelper::awake() {
  if (!pf::claimInstance(Instance, this)) scene().destroy(gameObject());
}

void FIRhelper::onDestroy() { pf::releaseInstance(Instance, this); }
