/*
 * Fills three of the plug-in's callbacks with SDL versions and takes them out again. The lambdas
 * capture nothing; the rumble one reaches its device through a file-level handle, opened on first
 * use and closed by removeSdlPluginHooks(). In an Emscripten build the pulse goes to the browser
 * and that handle stays null.
 */
#include "platform/sdl/SdlPlugin.h"

#include "platform/core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
extern "C" int stampede_vibrate(int ms);  // web/library.js: navigator.vibrate
#endif

namespace pf {

namespace {
SDL_Haptic* haptic = nullptr;

#ifndef __EMSCRIPTEN__
// Keeps the first device that can rumble and closes the ones it rejects. Failure is not
// remembered, so the next call searches again.
SDL_Haptic* openHaptic() {
  if (haptic) return haptic;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic = h;
      return h;
    }
    if (h) SDL_HapticClose(h);
  }
  return nullptr;
}
#endif
}  // namespace

void installSdlPluginHooks(DesktopPlugin& plugin) {
  plugin.haptics = [](int amplitude, int ms) {
#ifdef __EMSCRIPTEN__
    // The browser has no strength: a phone's browser vibrates for the pulse's length.
    (void)amplitude;
    return stampede_vibrate(ms) != 0;
#else
    SDL_Haptic* h = openHaptic();
    if (!h) return false;
    // -1 is the device's default strength; 0..100 maps onto rumble strength.
    const float strength = amplitude < 0 ? 0.6f : std::clamp(amplitude, 0, 100) / 100.0f;
    return SDL_HapticRumblePlay(h, strength, static_cast<Uint32>(std::max(ms, 0))) == 0;
#endif
  };
  plugin.preferredLocale = []() -> std::optional<LocaleCodes> {
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return std::nullopt;
    std::optional<LocaleCodes> out;
    if (list[0].language) {
      std::string text = list[0].language;
      // Language "pt" with country "BR" gives "pt_BR"; the country may be null. Only the first
      // entry, the most preferred one, is read.
      if (list[0].country) text += std::string("_") + list[0].country;
      out = parseLocale(text);
    }
    SDL_free(list);
    return out;
  };
  plugin.urlOpener = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    log::warn("native: cannot open {}: {}", url, SDL_GetError());
    return false;
  };
}

void removeSdlPluginHooks(DesktopPlugin& plugin) {
  plugin.haptics = nullptr;
  plugin.preferredLocale = nullptr;
  plugin.urlOpener = nullptr;
  if (haptic) {
    SDL_HapticClose(haptic);
    // Reset so that hooks installed again later open a device anew instead of using the closed
    // one.
    haptic = nullptr;
  }
}

}  // namespace pf
