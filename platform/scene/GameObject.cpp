/*
 * Implements scene objects: tag changes, active state, component attachment and lookup by path. An
 * active change first refreshes the cached flags of the whole subtree, then notifies the scene
 * object by object, parents before children. Callbacks may change the tree meanwhile, so the loops
 * here tolerate added components and moved children.
 */
#include "platform/scene/GameObject.h"

#include <cstddef>
#include <utility>

#include "platform/scene/Scene.h"

#include <string_view>

namespace pf {

GameObject::GameObject(Scene& scene, ObjectRef ref, std::string_view n)
    : scene_(&scene), ref_(ref), transform_(*this), name(n) {}

GameObject::~GameObject() = default;

GameObject& ObjectTag::owner() {
  // The tag lives inside its object and nowhere else (it cannot be copied or moved).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr size_t at = offsetof(GameObject, tag);
#pragma GCC diagnostic pop
  return *reinterpret_cast<GameObject*>(reinterpret_cast<char*>(this) - at);
}

ObjectTag& ObjectTag::operator=(std::string_view value) {
  if (value == *value_) return *this;
  // The new text is in place before the scene is told, so tagChanged sees the new tag on the
  // object and gets the old one as an argument.
  const std::string* old = std::exchange(value_, sharedText(value));
  GameObject& obj = owner();
  obj.scene().tagChanged(obj, *old);
  return *this;
}

void GameObject::refreshActiveInHierarchy() {
  const Transform* p = transform_.parent();
  const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // then no descendant changes either
  activeInHierarchy_ = now;
  for (Transform* ch : transform_.children()) ch->gameObject().refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
  if (active == activeSelf_) return;
  // Taken before activeSelf_ changes: under an inactive parent the effective state stays false
  // either way, and no callback runs.
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  onHierarchyActiveChanged(wasActive);
}

void GameObject::onHierarchyActiveChanged(bool wasActive) {
  // The whole subtree's flags first: callbacks below may ask any of it.
  refreshActiveInHierarchy();
  const bool now = activeInHierarchy();
  if (now != wasActive) propagateActive(now);
}

void GameObject::propagateActive(bool nowActive) {
  if (!nowActive) scene_->objectDeactivated(*this);
  // Index loop: a callback may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_ || c.waitingWake_) continue;
    if (nowActive)
      scene_->componentActivated(c);
    else
      scene_->componentDeactivated(c);
  }
  const auto kids = transform_.children();  // copy: callbacks may re-parent
  for (Transform* ch : kids) {
    GameObject& g = ch->gameObject();
    // A child switched off by its own flag was inactive before and remains so, so its subtree is
    // skipped. So is a child that a callback moved to another parent.
    if (g.activeSelf_ && ch->parent() == &transform_) g.propagateActive(nowActive);
  }
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
  // Most objects carry one to three: three pointers take the allocator's smallest block.
  if (components_.capacity() == 0) components_.reserve(3);
  // The owner must be set before componentAdded, which may run awake. The returned reference
  // survives growth of the vector, since only the owning pointers move.
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_->componentAdded(ref);
  return ref;
}

GameObject* GameObject::child(size_t index) const {
  Transform* t = transform_.child(index);
  return t ? &t->gameObject() : nullptr;
}

// Follows the first child with a matching name at each level and never backtracks to a later
// namesake; a missing part gives nullptr. For "Body/Head" the first pass takes "Body" and sets
// start to 5, the second takes "Head" and stops.
GameObject* GameObject::find(const std::string& path) const {
  const GameObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part =
        std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (Transform* ch : cur->transform_.children())
      if (ch->gameObject().name == part) {
        next = &ch->gameObject();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

}  // namespace pf
