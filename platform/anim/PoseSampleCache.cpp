/*
 * A hash table with linear probing whose slots point into a list of entries, while the pose data
 * lies in three flat arrays that grow in step. Lookup and insertion share slotOf, which yields
 * either the matching slot or the empty one where the key belongs. Clearing keeps the table's
 * size, so refilling it rarely has to rehash.
 */
#include "platform/anim/PoseSampleCache.h"

#include <algorithm>
#include <cstring>

namespace pf {

namespace {

// Comparing bits keeps the key exact: 0.0 and -0.0 are different keys, and a NaN matches itself.
uint32_t bitsOf(float t) {
  uint32_t b = 0;
  std::memcpy(&b, &t, sizeof b);
  return b;
}

}  // namespace

size_t PoseSampleCache::hash(const AnimatorController* controller, int state, uint32_t timeBits) {
  uint64_t h = reinterpret_cast<uintptr_t>(controller) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(state)) << 32 | timeBits) * 0xC2B2AE3D27D4EB4Full;
  // Folds the high bits down, since callers mask off all but the low ones.
  return static_cast<size_t>(h ^ (h >> 29));
}

// Returns -1 only while there is no table. Entries are never removed one by one, so the first
// empty slot on the probe path proves the key absent.
int64_t PoseSampleCache::slotOf(const AnimatorController* controller, int state, uint32_t timeBits,
                                bool* found) const {
  *found = false;
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash(controller, state, timeBits) & mask;; i = (i + 1) & mask) {
    const uint32_t s = slots_[i];
    if (s == 0) return static_cast<int64_t>(i);
    const Entry& e = entries_[s - 1];
    if (e.controller.get() == controller && e.state == state && e.timeBits == timeBits) {
      *found = true;
      return static_cast<int64_t>(i);
    }
  }
}

bool PoseSampleCache::find(const AnimatorController* controller, int state, float t, Sample& out) const {
  bool found = false;
  int64_t slot = slotOf(controller, state, bitsOf(t), &found);
  if (!found) return false;
  const Entry& e = entries_[slots_[static_cast<size_t>(slot)] - 1];
  out = {poses_.data() + e.offset, masks_.data() + e.offset, rotations_.data() + e.offset};
  return true;
}

void PoseSampleCache::grow() {
  // At most half full, so probes stay short and always end on an empty slot.
  if ((entries_.size() + 1) * 2 <= slots_.size()) return;
  // The first call makes 64 slots, which hold 32 entries; the 33rd insert needs 66 and doubles the
  // table to 128.
  slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t k = 0; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    size_t i = hash(e.controller.get(), e.state, e.timeBits) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(k + 1);
  }
}

void PoseSampleCache::insert(const std::shared_ptr<const AnimatorController>& controller, int state, float t,
                             const PartPose* pose, const uint8_t* mask, const glm::quat* rotation, size_t parts) {
  const uint32_t timeBits = bitsOf(t);
  // Must precede slotOf: a rehash moves entries, so a slot found earlier would be stale.
  grow();
  bool found = false;
  int64_t slot = slotOf(controller.get(), state, timeBits, &found);
  if (found) return;
  slots_[static_cast<size_t>(slot)] = static_cast<uint32_t>(entries_.size() + 1);
  // The offset is taken before the appends below. One offset serves all three arrays because each
  // receives the same number of elements.
  entries_.push_back({controller, state, timeBits, static_cast<uint32_t>(poses_.size())});
  poses_.insert(poses_.end(), pose, pose + parts);
  masks_.insert(masks_.end(), mask, mask + parts);
  rotations_.insert(rotations_.end(), rotation, rotation + parts);
}

void PoseSampleCache::clear() {
  if (entries_.empty()) return;
  entries_.clear();  // also lets go of the controllers
  std::fill(slots_.begin(), slots_.end(), 0u);
  poses_.clear();
  masks_.clear();
  rotations_.clear();
}

}  // namespace pf
