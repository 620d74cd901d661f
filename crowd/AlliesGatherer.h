#pragma once
// AlliesGatherer: the gathering trigger of a neutral character (on a child of it). The first
// crowd member whose standard collider touches it brings the character into the crowd where it
// stands; from then on it moves with the crowd. Only "Ally Character" colliders reach it (the
// physics layer matrix), so any member gathers, including one that joined a moment ago.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>
#include <vector>

namespace pf {
class ParticleSystem;
}
class AlliesController;

class AlliesGatherer : public pf::Component {
public:
  pf::ObjectRef selfStandardCollider;                      // the character's own collider object
  pf::Ref<AlliesController> alliesController;              // the crowd that touched it
  std::vector<pf::Ref<pf::ParticleSystem>> gathererFxs;    // played on joining
  pf::Ref<pf::ParticleSystem> emote;                       // bubble above the character
  std::vector<std::string> emoteMats;                      // emote materials; one is picked at random

  bool gathered() const { return gathered_; }
  void onTriggerEnter(pf::Collider& other) override;

private:
  bool gathered_ = false;
};
