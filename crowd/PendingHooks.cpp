#include "crowd/PendingHooks.h"

namespace trackHooks {
void pressButton(pf::GameObject&) {}
}  // namespace trackHooks

namespace battleHooks {
void SendDamageToEnemy(pf::GameObject&) {}
void DoSlowMotion(pf::GameObject&) {}
}  // namespace battleHooks

namespace bonusHooks {
void DestroyChest(pf::Component&) {}
}  // namespace bonusHooks
