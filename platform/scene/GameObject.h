#pragma once
// A scene object: name, tag, layer, active flag, a transform and its components.
// Objects are owned by their Scene; hold an ObjectRef (or Ref<T>) across frames.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/SharedText.h"
#include "platform/scene/Transform.h"

#include <fmt/core.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace pf {

class Scene;
class GameObject;

// An object's name: reads as a string; the text is shared with every object of the same name
// (sharedText), so a crowd of thousands of identical members stores each part name once.
class ObjectName {
public:
  ObjectName() : text_(sharedText({})) {}
  ObjectName(std::string_view text) : text_(sharedText(text)) {}  // NOLINT: reads as a string
  ObjectName(const std::string& text) : text_(sharedText(text)) {}  // NOLINT
  ObjectName(const char* text) : text_(sharedText(text)) {}         // NOLINT
  ObjectName& operator=(std::string_view text) {
    text_ = sharedText(text);
    return *this;
  }
  ObjectName& operator=(const std::string& text) { return *this = std::string_view(text); }
  ObjectName& operator=(const char* text) { return *this = std::string_view(text); }

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }
  bool empty() const { return text_->empty(); }
  size_t size() const { return text_->size(); }
  const char* c_str() const { return text_->c_str(); }
  const char* data() const { return text_->data(); }

  friend bool operator==(const ObjectName& a, const ObjectName& b) { return a.text_ == b.text_; }
  friend bool operator==(const ObjectName& a, const std::string& b) { return *a.text_ == b; }
  friend bool operator==(const ObjectName& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const ObjectName& a, const char* b) { return *a.text_ == b; }
  friend std::string operator+(const ObjectName& a, std::string_view b) { return std::string(*a.text_).append(b); }
  friend std::string operator+(std::string_view a, const ObjectName& b) { return std::string(a).append(*b.text_); }
  friend std::ostream& operator<<(std::ostream& os, const ObjectName& n) { return os << *n.text_; }

private:
  const std::string* text_;
};

// An object's tag: reads as a string; a new value is reported to the scene, which keeps every
// tagged object by tag so a search by tag visits only those objects. The text is shared like a
// name's, and the owner is found from the tag's place inside it (no pointer of its own).
class ObjectTag {
public:
  ObjectTag() = default;
  ObjectTag(const ObjectTag&) = delete;
  ObjectTag& operator=(const ObjectTag& other) { return *this = *other.value_; }
  ObjectTag& operator=(std::string_view value);
  ObjectTag& operator=(const std::string& value) { return *this = std::string_view(value); }
  ObjectTag& operator=(const char* value) { return *this = std::string_view(value); }

  const std::string& str() const { return *value_; }
  operator const std::string&() const { return *value_; }
  bool empty() const { return value_->empty(); }
  const char* c_str() const { return value_->c_str(); }

  friend bool operator==(const ObjectTag& a, const ObjectTag& b) { return a.value_ == b.value_; }
  friend bool operator==(const ObjectTag& a, const std::string& b) { return *a.value_ == b; }
  friend bool operator==(const ObjectTag& a, std::string_view b) { return *a.value_ == b; }
  friend bool operator==(const ObjectTag& a, const char* b) { return *a.value_ == b; }
  friend std::ostream& operator<<(std::ostream& os, const ObjectTag& t) { return os << *t.value_; }

private:
  GameObject& owner();
  static const std::string* untagged() {
    static const std::string* text = sharedText("Untagged");
    return text;
  }
  const std::string* value_ = untagged();
};

// dynamic_cast<T*> of a component, with each concrete type's answer remembered: a search by
// type asks the same few dozen component types again and again, and a failed dynamic_cast walks
// the class tree comparing type names. The answer for one concrete type never changes, and for
// a component type (a single, non-virtual base chain) the cast is then a static_cast.
template <typename T>
T* componentCast(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);  // an interface beside Component: a cross-cast
  } else {
    struct Seen {
      const std::type_info* type = nullptr;
      bool is = false;
    };
    // Open addressing on the type's address, per thread (scenes of tests may run beside each
    // other); grown at half full.
    struct Table {
      std::vector<Seen> slots = std::vector<Seen>(64);
      size_t used = 0;
      static size_t hash(const std::type_info* t, size_t mask) {
        return (reinterpret_cast<uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
      }
      Seen& find(const std::type_info* t) {
        const size_t mask = slots.size() - 1;
        for (size_t i = hash(t, mask);; i = (i + 1) & mask)
          if (slots[i].type == t || !slots[i].type) return slots[i];
      }
      void add(const std::type_info* t, bool is) {
        if (2 * (used + 1) > slots.size()) {
          std::vector<Seen> old(slots.size() * 2);
          old.swap(slots);
          used = 0;
          for (const Seen& e : old)
            if (e.type) add(e.type, e.is);
        }
        find(t) = {t, is};
        ++used;
      }
    };
    thread_local Table table;
    const std::type_info* type = &typeid(*c);
    Seen& seen = table.find(type);
    if (seen.type) return seen.is ? static_cast<T*>(c) : nullptr;
    T* cast = dynamic_cast<T*>(c);
    table.add(type, cast != nullptr);
    return cast;
  }
}

class GameObject {
  // What a pass over many objects reads (animation, physics, the render list) comes first, so
  // the transform's pose shares its cache lines with the flags rather than with the name.
  Scene* scene_;
  ObjectRef ref_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  // activeSelf_ of this object and all its parents. Kept current (before any callback runs) by
  // every change of an active flag or a parent, so asking is O(1).
  bool activeInHierarchy_ = true;
  bool pendingDestroy_ = false;

public:
  int layer = 0;  // beside the flags: one 8-byte word for both

  GameObject(Scene& scene, ObjectRef ref, std::string_view name);
  ~GameObject();
  // From the scene's per-size free lists (ObjectPool.h), as components are.
  static void* operator new(size_t bytes) { return objectpool::allocate(bytes); }
  static void operator delete(void* p, size_t bytes) noexcept { objectpool::release(p, bytes); }
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Scene& scene() const { return *scene_; }
  ObjectRef ref() const { return ref_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  ObjectName name;
  ObjectTag tag;
  bool compareTag(const std::string& t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool isPendingDestroy() const { return pendingDestroy_; }

  // Adds a component; awake/onEnable run now (or at the end of an instantiate scope).
  template <typename T, typename... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

  template <typename T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = componentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then parents upwards.
  template <typename T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
  }
  // Self first, then children depth-first in order. includeInactive as the engine's flag.
  template <typename T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* c = getComponent<T>()) return c;
    for (Transform* ch : transform_.children())
      if (auto* c = ch->gameObject().getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
  }
  template <typename T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)  // straight into out: no vector per object
      if (!c->destroyed_)
        if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    for (Transform* ch : transform_.children())
      ch->gameObject().getComponentsInChildren<T>(out, includeInactive);
  }
  template <typename T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    getComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Finds a descendant by a "/"-separated path of names ("Body/Head").
  GameObject* find(const std::string& path) const;
  GameObject* child(size_t index) const;
  size_t childCount() const { return transform_.childCount(); }

private:
  friend class Scene;
  friend class Transform;
  Component& attach(std::unique_ptr<Component> c);
  void onHierarchyActiveChanged(bool wasActive);
  void propagateActive(bool nowActive);
  void refreshActiveInHierarchy();

  mutable PassCache pass_;  // the transform's, see Transform::worldMatrix

};

template <typename T>
Ref<T>::Ref(T* c) {
  if (!c) return;
  scene_ = &c->scene();
  object_ = c->gameObject().ref();
  serial_ = c->serial();
  ptr_ = c;
}

}  // namespace pf

// Names and tags format as their text.
template <>
struct fmt::formatter<pf::ObjectName> : fmt::formatter<std::string_view> {
  auto format(const pf::ObjectName& n, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(n.str(), ctx);
  }
};
template <>
struct fmt::formatter<pf::ObjectTag> : fmt::formatter<std::string_view> {
  auto format(const pf::ObjectTag& t, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(t.str(), ctx);
  }
};
