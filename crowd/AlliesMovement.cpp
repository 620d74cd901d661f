#include "crowd/AlliesMovement.h"

#include "crowd/AlliesController.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"

void AlliesMovement::awake() { pf::claimInstance(Instance, this); }

void AlliesMovement::onDestroy() { pf::releaseInstance(Instance, this); }

void AlliesMovement::start() {
  OnReset();
  alliesController = gameObject().getComponent<AlliesController>();
}

void AlliesMovement::OnReset() {
  ForwardDirection = {0.0f, 0.0f, 1.0f};
  RightDirection = {1.0f, 0.0f, 0.0f};
  RunningPathAnchor = {0.0f, 0.0f, 0.0f};
  updatingDirection = true;
  pf::log::debug("checkplay: movement reset");
}
