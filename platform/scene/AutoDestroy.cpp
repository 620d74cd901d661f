/*
 * Schedules its object's destruction on waking; set delay before then.
 */
#include "platform/scene/AutoDestroy.h"

#include "platform/scene/Scene.h"

namespace pf {

void AutoDestroy::awake() { scene().destroy(gameObject(), delay); }

}  // namespace pf
