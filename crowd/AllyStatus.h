#pragma once
// AllyStatus: the flags of one crowd character. Every member carries one; a child of the crowd
// object without it is not a member. The crowd controller keeps its lists of raw pointers valid
// through this component: when a listed member is freed, its status tells the crowd first.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

class AlliesController;

class AllyStatus : public pf::Component {
public:
  bool centerChar = false;    // chosen as the crowd's centre character
  bool invulnerable = false;  // deadly obstacles pass through it (boosting or jumping)
  bool jumping = false;       // in a jump-pad arc
  bool turning = false;       // kept for the content; nothing reads it

  bool isDeath() const { return isDeath_; }
  void isDeath(bool v) { isDeath_ = v; }

  // The crowd whose lists hold this member (set by the crowd on each rebuild).
  void listedBy(AlliesController* crowd);
  void onDestroy() override;

private:
  bool isDeath_ = false;
  pf::Ref<AlliesController> listedBy_;
};
