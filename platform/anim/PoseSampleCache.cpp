/*
 * Stores each sampled pose once per round, in flat arrays addressed by an entry's offset, and
 * finds it again through an open-addressing hash table. A pose is looked up with find or
 * findLocals and, when absent, added with insert; locals then composes it with a bind set on first
 * request. findLocals tries two hints before hashing: the link left by an animator that shared
 * last round's pose, and the last entry that hit. clear ends the round and prepares the links for
 * the next one.
 */
#include "platform/anim/PoseSampleCache.h"

#include "platform/core/Bits.h"

#include <algorithm>

namespace pf {

// Comparing bits rather than floats makes 0.0f and -0.0f two different keys.
PoseSampleCache::Bits PoseSampleCache::bitsOf(const Key& key) {
  return {key.from, key.to, floatBits(key.fromTime), floatBits(key.toTime), floatBits(key.weight)};
}

size_t PoseSampleCache::hash(const AnimatorController* controller, const Bits& k) {
  // One multiply: every animator of a crowd asks once a frame, and the keys differ mostly in
  // their clip time's bits.
  const uint64_t a = static_cast<uint64_t>(k.fromTime) << 32 | static_cast<uint32_t>(k.from);
  // The uint32_t cast matters when to is -1: sign extension would set the upper 32 bits and wipe
  // out toTime.
  const uint64_t b = static_cast<uint64_t>(k.toTime) << 32 | static_cast<uint32_t>(k.to);
  uint64_t h = a ^ (b << 17 | b >> 47) ^ (static_cast<uint64_t>(k.weight) << 40) ^ reinterpret_cast<uintptr_t>(controller);
  h *= 0x9E3779B97F4A7C15ull;
  // The slot is taken from the low bits, but carries in a multiplication only travel upward, so
  // the high half is folded back down.
  return static_cast<size_t>(h ^ (h >> 32));
}

// Gives the slot of the matching entry, or with found false the empty slot where the key belongs.
// It gives -1 only while the table has no slots at all.
int64_t PoseSampleCache::slotOf(const AnimatorController* controller, const Bits& key, bool* found) const {
  *found = false;
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash(controller, key) & mask;; i = (i + 1) & mask) {
    const uint32_t s = slots_[i];
    if (s == 0) return static_cast<int64_t>(i);
    const Entry& e = entries_[s - 1];
    if (e.controller.get() == controller && e.key == key) {
      *found = true;
      return static_cast<int64_t>(i);
    }
  }
}

PoseSampleCache::Sample PoseSampleCache::at(uint32_t entry) const {
  const uint32_t offset = entries_[entry].offset;
  return {poses_.data() + offset, masks_.data() + offset, rotations_.data() + offset, entry};
}

bool PoseSampleCache::find(const AnimatorController* controller, const Key& key, Sample& out) const {
  const Bits bits = bitsOf(key);
  if (last_ != 0) {
    const Entry& e = entries_[last_ - 1];
    if (e.controller.get() == controller && e.key == bits) {
      out = at(last_ - 1);
      return true;
    }
  }
  bool found = false;
  const int64_t slot = slotOf(controller, bits, &found);
  // Must come before slot is used, since it may be -1 here. On a miss, out is left untouched.
  if (!found) return false;
  last_ = slots_[static_cast<size_t>(slot)];
  out = at(last_ - 1);
  return true;
}

const PartLocal* PoseSampleCache::findLocals(const AnimatorController* controller, const Key& key,
                                             const std::shared_ptr<const BindPoses>& binds, size_t parts,
                                             Memo& memo) {
  const Bits bits = bitsOf(key);
  // Checks the full key, controller and bind set, so a wrong hint costs only the slower lookup and
  // never yields a wrong pose.
  auto usable = [&](uint32_t r) {
    if (r == 0) return false;
    const Entry& e = entries_[r - 1];
    return e.localsFor == binds && e.controller.get() == controller && e.key == bits;
  };
  // forward_ describes only the round just before this one. A memo of round 4, entry 7 read in
  // round 5 looks at forward_[6]; an older memo is ignored. A fresh memo has round 0, which passes
  // in round 1, so the entry != 0 test is what stops it.
  const bool fromLastRound = memo.round + 1 == round_ && memo.entry != 0 && memo.entry <= forward_.size();
  uint32_t r = fromLastRound ? forward_[memo.entry - 1] : 0;
  if (!usable(r)) r = lastLocals_;
  if (usable(r)) {
    lastLocals_ = r;
    memo = {round_, r};
    return locals_.data() + entries_[r - 1].localsOffset;
  }
  Sample hit;
  if (!find(controller, key, hit)) return nullptr;
  lastLocals_ = hit.entry + 1;
  remember(memo, hit);
  return locals(hit, binds, parts);
}

void PoseSampleCache::remember(Memo& memo, const Sample& sample) {
  // The first animator to arrive sets the link and later ones leave it. If two showed entry 3 last
  // round and the first now finds index 0, forward_[2] becomes 1 and leads the second there. This
  // has to happen before memo is overwritten.
  if (memo.round + 1 == round_ && memo.entry != 0 && memo.entry <= forward_.size() && forward_[memo.entry - 1] == 0)
    forward_[memo.entry - 1] = sample.entry + 1;
  memo = {round_, sample.entry + 1};
}

const PartLocal* PoseSampleCache::locals(const Sample& sample, const std::shared_ptr<const BindPoses>& binds,
                                         size_t parts) {
  Entry& e = entries_[sample.entry];
  if (e.localsFor == binds) return locals_.data() + e.localsOffset;
  // Another bind set than the first (rare: models of one controller built differently) takes
  // the entry's place; the first's are made again if it comes back.
  e.localsFor = binds;
  // New locals go at the end of locals_, which may reallocate, so pointers from earlier calls do
  // not survive this.
  e.localsOffset = static_cast<uint32_t>(locals_.size());
  const uint32_t offset = e.offset;
  for (size_t i = 0; i < parts; ++i)
    locals_.push_back(composeLocal((*binds)[i], poses_[offset + i], rotations_[offset + i]));
  return locals_.data() + e.localsOffset;
}

void PoseSampleCache::grow() {
  // At most half full, so probes stay short and always end on an empty slot.
  if ((entries_.size() + 1) * 2 <= slots_.size()) return;
  // Starts at 64 and doubles, keeping the size a power of two for the mask. With 64 slots the 32nd
  // entry still fits (32 * 2 = 64); the 33rd grows the table to 128. Positions depend on the mask,
  // so all entries are placed anew.
  slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t k = 0; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    size_t i = hash(e.controller.get(), e.key) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(k + 1);
  }
}

PoseSampleCache::Sample PoseSampleCache::insert(const std::shared_ptr<const AnimatorController>& controller,
                                                const Key& key, const PartPose* pose, const uint8_t* mask,
                                                const glm::quat* rotation, size_t parts) {
  const Bits bits = bitsOf(key);
  // Has to run before slotOf: growing moves the slots, and it guarantees a table with a free one.
  grow();
  bool found = false;
  const int64_t slot = slotOf(controller.get(), bits, &found);
  if (found) return at(slots_[static_cast<size_t>(slot)] - 1);
  // Read before anything is appended. The three arrays grow by the same parts count, so one offset
  // serves them all. The source pointers must not point into these arrays, as inserting may move
  // them.
  const auto offset = static_cast<uint32_t>(poses_.size());
  slots_[static_cast<size_t>(slot)] = static_cast<uint32_t>(entries_.size() + 1);
  entries_.push_back({controller, bits, offset, nullptr, 0});
  poses_.insert(poses_.end(), pose, pose + parts);
  masks_.insert(masks_.end(), mask, mask + parts);
  rotations_.insert(rotations_.end(), rotation, rotation + parts);
  last_ = static_cast<uint32_t>(entries_.size());
  return at(last_ - 1);
}

void PoseSampleCache::clear() {
  // An empty round does not count: round_ and forward_ stay as they are, so memos from the last
  // round with poses remain usable.
  if (entries_.empty()) return;
  // Needs the old entry count, so it comes before entries_ is cleared.
  forward_.assign(entries_.size(), 0u);
  ++round_;
  entries_.clear();  // also lets go of the controllers and bind sets
  std::fill(slots_.begin(), slots_.end(), 0u);
  poses_.clear();
  masks_.clear();
  rotations_.clear();
  locals_.clear();
  last_ = 0;
  lastLocals_ = 0;
}

}  // namespace pf
