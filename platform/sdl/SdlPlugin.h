#pragma once
// Gives the desktop plug-in what SDL offers: rumble on a haptic device, the preferred
// locales of the system, and the platform's URL opener (no shell involved).
#include "platform/native/DesktopPlugin.h"

namespace pf {
void installSdlPluginHooks(DesktopPlugin& plugin);
void removeSdlPluginHooks(DesktopPlugin& plugin);
}  // namespace pf
