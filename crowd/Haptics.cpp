#include "crowd/Haptics.h"

#include "platform/store/KeyValueStore.h"
#include "progression/StoreKeys.h"

namespace {
int counts[3] = {0, 0, 0};
}

namespace haptics {
// The settings switch is read at every pulse, so turning vibration off stops the very next one.
void Vibrate(VibrateKind kind) {
  if (pf::store().getInt(StoreKeys::key_config_vibrate, 1) == 0) return;
  ++counts[static_cast<int>(kind)];
  if (device) device(kind);
}
int requested(VibrateKind kind) { return counts[static_cast<int>(kind)]; }
void resetCounts() { counts[0] = counts[1] = counts[2] = 0; }
}  // namespace haptics
