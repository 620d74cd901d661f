#pragma once
// The class-wide `Instance` pattern of the game's managers: the first one registers itself,
// it is cleared when that one is destroyed. Game classes write
//     static inline GameMaster* Instance = nullptr;
// and call pf::claimInstance(Instance, this) in awake(), pf::releaseInstance(Instance, this)
// in onDestroy().
namespace pf {

// Returns false when another instance already holds the slot (the caller may destroy itself).
template <typename T>
bool claimInstance(T*& slot, T* self) {
  if (slot && slot != self) return false;
  slot = self;
  return true;
}

template <typename T>
void releaseInstance(T*& slot, T* self) {
  if (slot == self) slot = nullptr;
}

}  // namespace pf
