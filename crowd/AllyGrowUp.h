#pragma once
// AllyGrowUp: the growing and merging effects of the end battle, when the crowd fuses into one
// fighter. Growth steps stop once the fighter's final size is fixed (freeze).
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <vector>

namespace pf {
class ParticleSystem;
}

class AllyGrowUp : public pf::Component {
public:
  static constexpr float kGrowStep = 0.1f;
  static constexpr float kMaxGrowScale = 3.0f;

  std::vector<pf::Ref<pf::ParticleSystem>> mergeFx;
  pf::Ref<pf::ParticleSystem> fxTranform;
  std::vector<pf::ObjectRef> mesh;  // the visible meshes
  bool freeze = false;

  // One step bigger (0.1 on each axis) up to 3, unless frozen.
  void SetGrowUp();
  // Fixes the fighter's size from the share of characters gathered: 4 from 80 %, 3.5 from
  // 70 %, otherwise unchanged (tweened over 0.5 s).
  void SetScale(float per);
  void PlayTranformFx();
  // The character disappears into the fighter.
  void PlayFXMerge();
};
