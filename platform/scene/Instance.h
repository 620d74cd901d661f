#pragma once
// The class-wide `Instance` pattern of the game's managers: the first one registers itself,
// it is cleared when that one is destroyed. Game classes write
//     static inline GameMaster* Instance = nullptr;
// and call pf::claimInstance(Instance, this) in awake(), pf::releaseInstance(Instance, this)
// in onDestroy().
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

#include <type_traits>

namespace pf {

// Returns false when another instance already holds the slot (the caller may destroy itself).
// The slot is cleared when the claimer's scene closes, since a closed scene runs no onDestroy.
template <typename T>
bool claimInstance(T*& slot, T* self) {
  if (slot && slot != self) return false;
  if (slot != self) {
    slot = self;
    if constexpr (std::is_base_of_v<Component, T>)
      self->scene().addTeardownHook([&slot, self] {
        if (slot == self) slot = nullptr;
      });
  }
  return true;
}

template <typename T>
void releaseInstance(T*& slot, T* self) {
  if (slot == self) slot = nullptr;
}

}  // namespace pf
