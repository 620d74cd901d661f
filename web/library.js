// JavaScript the web build links in. SDL's browser audio calls autoResumeAudioContext and
// dynCall from its inline scripts, which the linker cannot see; this entry pulls them in.
mergeInto(LibraryManager.library, {
  stampede_js_link_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  stampede_js_link_sdl_helpers: function () {},
  // A haptic pulse of ms milliseconds where the browser can vibrate (phones); 0 where it cannot.
  stampede_vibrate: function (ms) {
    if (typeof navigator !== 'object' || typeof navigator.vibrate !== 'function') return 0;
    try {
      return navigator.vibrate(Math.max(0, ms | 0)) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },
});
