#pragma once
// This frame's sampled poses, shared by every animator that plays the same state of the same
// controller at the same clip time: a crowd running in step samples its clip and converts its
// rotations to quaternions once instead of once per member. The key is the exact clip time
// (bit for bit), so a shared pose is the very pose the animator would have sampled itself.
//
// AnimationSystem owns one and clears it every frame; an entry keeps its controller alive so
// no other controller can take its address while the entry exists. Pointers handed out by
// find() stay valid until the next insert() or clear().
#include "platform/anim/AnimationClip.h"

#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

struct AnimatorController;

class PoseSampleCache {
public:
  struct Sample {
    const PartPose* pose = nullptr;      // one per controller part
    const uint8_t* mask = nullptr;       // 1 where the state's clip animates the part
    const glm::quat* rotation = nullptr; // each pose's rotation as a quaternion
  };

  // The pose of state at clip time t, if sampled since the last clear().
  bool find(const AnimatorController* controller, int state, float t, Sample& out) const;
  // Records a pose (parts entries each); a key already present is left as it is.
  void insert(const std::shared_ptr<const AnimatorController>& controller, int state, float t, const PartPose* pose,
              const uint8_t* mask, const glm::quat* rotation, size_t parts);
  void clear();
  size_t size() const { return entries_.size(); }

private:
  struct Entry {
    std::shared_ptr<const AnimatorController> controller;
    int state = 0;
    uint32_t timeBits = 0;
    uint32_t offset = 0;  // into the flat arrays below
  };
  static size_t hash(const AnimatorController* controller, int state, uint32_t timeBits);
  int64_t slotOf(const AnimatorController* controller, int state, uint32_t timeBits, bool* found) const;
  void grow();

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1, 0 = empty; open addressing, power-of-two size
  std::vector<PartPose> poses_;
  std::vector<uint8_t> masks_;
  std::vector<glm::quat> rotations_;
};

}  // namespace pf
