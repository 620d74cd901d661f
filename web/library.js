// JavaScript the web build links in. SDL's browser audio calls autoResumeAudioContext and
// dynCall from its inline scripts, which the linker cannot see; this entry pulls them in.
mergeInto(LibraryManager.library, {
  stampede_js_link_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  stampede_js_link_sdl_helpers: function () {},
});
