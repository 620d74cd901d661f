#include "crowd/PendingHooks.h"

namespace trackHooks {
void pressButton(pf::GameObject&) {}
}  // namespace trackHooks
