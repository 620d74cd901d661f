#pragma once
// Haptic pulses the crowd asks for (a gathering, a death, a smashed obstacle). Each request is
// counted (what the headless tests read) and handed to the device (the services' device
// helper, GameHelper.Vibrate), which the app connects for a play session. With vibration off
// in the settings ("key_config_vibrate" 0; any other value is on) a request is dropped.
#include <functional>

enum class VibrateKind { Vib_Light, Vib_Heavy, Vib_Max };

namespace haptics {
void Vibrate(VibrateKind kind);
// Requests since the start (or the last reset), per kind.
int requested(VibrateKind kind);
void resetCounts();
// Plays a pulse on the device; unset, pulses are only counted.
inline std::function<void(VibrateKind)> device;
}  // namespace haptics
