#pragma once
// Checked handles to scene objects and components: index + generation, zero is null.
// Anything held across frames holds one of these, never a raw pointer that can dangle.
#include <cstdint>

namespace pf {

class GameObject;
class Component;
class Scene;

struct ObjectRef {
  uint32_t index = 0;       // slot in the scene's object table, 1-based (0 = null)
  uint32_t generation = 0;  // bumped each time the slot is reused
  bool isNull() const { return index == 0; }
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// Weak reference to a component of type T: valid while its object lives and the component
// has not been destroyed.
template <typename T>
class Ref {
public:
  Ref() = default;
  Ref(T* c);  // NOLINT(google-explicit-constructor): taking a reference is the common case
  T* get() const;
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool isValid() const { return get() != nullptr; }
  void reset() { *this = Ref(); }

private:
  Scene* scene_ = nullptr;
  ObjectRef object_;
  uint64_t serial_ = 0;
  T* ptr_ = nullptr;
};

}  // namespace pf
