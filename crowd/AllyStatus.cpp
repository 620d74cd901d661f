/*
 * Keeps a reference to the listing crowd, so destruction can call its forgetMember.
 */
#include "crowd/AllyStatus.h"

#include "crowd/AlliesController.h"
#include "platform/scene/Scene.h"

void AllyStatus::listedBy(AlliesController* crowd) { listedBy_ = pf::Ref<AlliesController>(crowd); }

void AllyStatus::onDestroy() {
  if (AlliesController* crowd = listedBy_.get()) crowd->forgetMember(*this);
}
