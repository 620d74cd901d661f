#pragma once
// This frame's sampled poses, shared by every animator that shows the same pose: the same
// state of the same controller at the same clip time, or the same cross-fade (both states,
// both clip times and the blend weight alike). A crowd running in step samples its clip and
// converts its rotations to quaternions once instead of once per member, and a row of members
// that started a fade on the same frame blends once. Keys are exact (bit for bit), so a shared
// pose is the very pose the animator would have made itself.
//
// AnimationSystem owns one and clears it every frame; an entry keeps its controller alive so
// no other controller can take its address while the entry exists. Pointers handed out by
// find() and insert() stay valid until the next insert() or clear().
#include "platform/anim/AnimationClip.h"

#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

struct AnimatorController;

class PoseSampleCache {
public:
  // One pose: `from` at fromTime alone (to = -1), or faded into `to` at toTime by weight.
  struct Key {
    int from = -1;
    float fromTime = 0.0f;  // clip seconds; 0 for a state without a clip
    int to = -1;
    float toTime = 0.0f;
    float weight = 0.0f;
  };
  struct Sample {
    const PartPose* pose = nullptr;      // one per controller part
    const uint8_t* mask = nullptr;       // 1 where the states' clips animate the part
    const glm::quat* rotation = nullptr; // each pose's rotation as a quaternion
    uint32_t entry = 0;
  };

  // The pose under key, if made since the last clear().
  bool find(const AnimatorController* controller, const Key& key, Sample& out) const;
  // Records a pose (parts entries each) and returns the stored copy; a key already present
  // keeps its first pose.
  Sample insert(const std::shared_ptr<const AnimatorController>& controller, const Key& key, const PartPose* pose,
                const uint8_t* mask, const glm::quat* rotation, size_t parts);
  // Where an animator found its pose last time: an animator that showed the same pose as
  // another one frame before most often shows the same as it again, so the first of them to
  // look leaves the way from the old pose to the new one for the rest (no hash then).
  struct Memo {
    uint64_t round = 0;
    uint32_t entry = 0;  // entry index + 1 in that round
  };
  // The parts' local poses for the pose under key on top of binds, if that pose was made
  // since the last clear(): find() then locals(). memo is read and updated.
  const PartLocal* findLocals(const AnimatorController* controller, const Key& key,
                              const std::shared_ptr<const BindPoses>& binds, size_t parts, Memo& memo);
  // Records in memo (and for the animators following it) that it showed the sample.
  void remember(Memo& memo, const Sample& sample);
  // The parts' local poses for a stored sample on top of binds (one per part): made once per
  // sample and bind set while this frame lasts, so a crowd of one template copies them.
  // Valid until the next insert(), locals() or clear().
  const PartLocal* locals(const Sample& sample, const std::shared_ptr<const BindPoses>& binds, size_t parts);
  void clear();
  size_t size() const { return entries_.size(); }

  // Work space for the animator making a pose that is not here yet (main thread only, like the
  // pass that owns the cache): saves every animator keeping its own. One set for a state's
  // sample, one for each end of a blend.
  std::vector<PartPose> scratchPose[3];
  std::vector<uint8_t> scratchMask[3];
  std::vector<glm::quat> scratchRotation;

private:
  struct Bits {
    int32_t from, to;
    uint32_t fromTime, toTime, weight;
    friend bool operator==(const Bits&, const Bits&) = default;
  };
  struct Entry {
    std::shared_ptr<const AnimatorController> controller;
    Bits key;
    uint32_t offset = 0;  // into the flat arrays below
    // The one bind set whose local poses were made (held, so its address is not reused).
    std::shared_ptr<const BindPoses> localsFor;
    uint32_t localsOffset = 0;  // into locals_
  };
  static Bits bitsOf(const Key& key);
  static size_t hash(const AnimatorController* controller, const Bits& key);
  int64_t slotOf(const AnimatorController* controller, const Bits& key, bool* found) const;
  Sample at(uint32_t entry) const;
  void grow();

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1, 0 = empty; open addressing, power-of-two size
  std::vector<PartPose> poses_;
  std::vector<uint8_t> masks_;
  std::vector<glm::quat> rotations_;
  std::vector<PartLocal> locals_;
  mutable uint32_t last_ = 0;  // entry index + 1 of the last find: a crowd's rows ask alike in turn
  uint32_t lastLocals_ = 0;    // entry index + 1 of the last findLocals() hit
  uint64_t round_ = 1;         // bumped by each clear() that dropped entries
  // For each entry of the round before: entry index + 1 of the pose its first animator found
  // this round (0: none yet).
  std::vector<uint32_t> forward_;
};

}  // namespace pf
