#include "game/level/RunningPath.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "progression/PlayerPrefsUtil.h"

void RunningPath::onEnable() {
  if (runningPath.empty()) return;
  for (const pf::ObjectRef& ref : runningPath)
    if (pf::GameObject* o = scene().get(ref)) o->setActive(false);
  int variant = PlayerPrefsUtil::RunningPathType();
  if (variant < 0 || static_cast<size_t>(variant) >= runningPath.size()) {
    // A stored value this piece has no surface for: show the first rather than none.
    pf::log::debug("checkplay: running path type {} not on '{}', showing 0", variant, gameObject().name);
    variant = 0;
  }
  if (pf::GameObject* o = scene().get(runningPath[variant])) o->setActive(true);
}
