#pragma once
// Haptic pulses the crowd asks for (a gathering, a death, a smashed obstacle). The device
// helper of the services layer plays them on a phone; until it is wired in, requests are only
// counted, which is also what the headless tests read. With vibration off in the settings
// ("key_config_vibrate" 0) a request is dropped.
enum class VibrateKind { Vib_Light, Vib_Heavy, Vib_Max };

namespace haptics {
void Vibrate(VibrateKind kind);
// Requests since the start (or the last reset), per kind.
int requested(VibrateKind kind);
void resetCounts();
}  // namespace haptics
