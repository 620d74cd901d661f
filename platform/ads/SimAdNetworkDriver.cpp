/*
 * Feeds the wall clock to the networks each frame, then pauses game time and audio while any of
 * them has a full-screen ad up.
 */
#include "platform/ads/SimAdNetworkDriver.h"

#include "platform/audio/AudioBackend.h"
#include "platform/core/Clock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

namespace pf {

void SimAdNetworkDriver::awake() {
  // Holds a reference rather than a pointer, looked up each frame, because the hook can outlast
  // the driver's object.
  scene().addFrameStartHook([&scene = scene(), self = gameObject().ref()] {
    const GameObject* obj = scene.get(self);
    const auto* driver = obj ? obj->getComponent<SimAdNetworkDriver>() : nullptr;
    if (!driver || !driver->settle) return;
    for (SimAdNetwork* n : driver->networks) n->settle();
  });
}

void SimAdNetworkDriver::update() {
  const int64_t now = clock().nowMs();
  for (SimAdNetwork* n : networks) {
    n->advanceTo(now);
    if (settle) n->settle();
  }
  bool adUp = false;
  for (SimAdNetwork* n : networks) adUp = adUp || n->screen().full.has_value();
  Time& t = scene().time();
  if (adUp && !pausing_) {
    // Saved only on the frame the pause begins; saving again later would store the 0 set below.
    savedTimeScale_ = t.timeScale;
    t.timeScale = 0.0f;
    audio().pauseAll();
    pausing_ = true;
  } else if (!adUp && pausing_) {
    t.timeScale = savedTimeScale_;
    audio().resumeAll();
    pausing_ = false;
  }
}

void SimAdNetworkDriver::onDestroy() {
  if (!pausing_) return;
  scene().time().timeScale = savedTimeScale_;
  audio().resumeAll();
  pausing_ = false;
}

}  // namespace pf
