/*
 * Passes a component's requests to its owner and scene, giving itself as the key by which the
 * scene finds its sequences and scheduled calls. They need owner_, which GameObject::attach sets,
 * so a constructor must not use them.
 */
#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace pf {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
const Time& Component::time() const { return owner_->scene().time(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  // The new flag is kept, but the scene hears of it only if the component is awake, alive and on
  // an active object.
  if (destroyed_ || waitingWake_ || !owner_->activeInHierarchy()) return;
  if (e)
    scene().componentActivated(*this);
  else
    scene().componentDeactivated(*this);
}

SequenceId Component::startSequence(Sequence seq) { return scene().startSequence(*this, std::move(seq)); }
void Component::stopSequence(SequenceId id) { scene().stopSequence(id); }
void Component::stopAllSequences() { scene().stopSequences(*this); }

void Component::invoke(std::string name, float delaySec, std::function<void()> fn) {
  // A period of 0 means a single call.
  scene().invoke(*this, std::move(name), delaySec, 0.0f, std::move(fn));
}
void Component::invokeRepeating(std::string name, float delaySec, float periodSec,
                                std::function<void()> fn) {
  scene().invoke(*this, std::move(name), delaySec, periodSec, std::move(fn));
}
void Component::cancelInvoke(const std::string& name) { scene().cancelInvoke(*this, &name); }
// A null name selects all of this component's calls.
void Component::cancelInvoke() { scene().cancelInvoke(*this, nullptr); }
bool Component::isInvoking(const std::string& name) const { return scene().isInvoking(*this, name); }

}  // namespace pf
