#include "crowd/Haptics.h"

namespace {
int counts[3] = {0, 0, 0};
}

namespace haptics {
void Vibrate(VibrateKind kind) { ++counts[static_cast<int>(kind)]; }
int requested(VibrateKind kind) { return counts[static_cast<int>(kind)]; }
void resetCounts() { counts[0] = counts[1] = counts[2] = 0; }
}  // namespace haptics
