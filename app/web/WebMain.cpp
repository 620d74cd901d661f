// The game in a browser tab. The same scene and front end as the desktop window, but the
// browser owns the frame loop: main() sets everything up and returns, and the page's
// animation frames call one step each. Nothing here blocks: the store's file system was
// loaded by the page before main(), and is copied back after each acknowledged write.
//
// The page talks to the game through the exported functions below: it pauses the game when
// the tab is hidden (the app resigns active) and resumes it when shown again, sizes the
// canvas, and the browser test reads the game's state.
#include "ads/AdsHelper.h"
#include "app/Bot.h"
#include "app/PlaySession.h"
#include "app/web/WebArgs.h"
#include "crowd/AlliesController.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "game/GameScene.h"
#include "game/level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/native/DesktopPlugin.h"
#include "platform/resource/Resources.h"
#include "platform/sdl/WindowRunner.h"
#include "progression/GameRes.h"
#include "progression/Language.h"
#include "services/LogEventApi.h"
#include "services/Sha256.h"
#include "platform/net/HttpClient.h"
#include "platform/store/KeyValueStore.h"
#include "services/ServicesRoot.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <variant>

extern "C" void stampede_js_link_sdl_helpers();  // web/library.js

namespace {

// Everything the tab keeps alive between frames. The play session is the desktop's: the
// store on the page's IndexedDB folder, the ad networks, the window, the game scene, the
// services and their links. The tab has no threads: the simulated networks answer from the
// frame that moves their clock, and HTTP is the page's fetch, answered through the scene's
// main-loop queue.
struct WebGame {
  std::unique_ptr<pf::Resources> resources;  // outlives the session's renderer and sounds
  std::unique_ptr<app::PlaySession> session;
  pf::WindowRunner* runner = nullptr;
  GameSceneParts* game = nullptr;
  size_t mostMembers = 0;
  bool firstFrameShown = false;
  double workMs = 0.0;  // time spent inside frames since the last stampede_frame_work_ms()
  int workFrames = 0;
  std::string state;  // the last answer of stampede_state()
  std::string* httpAnswer = nullptr;  // stampede_http_get's answer
};

WebGame* g = nullptr;

// The first screen plays no sound, and opening the browser's audio costs a cold start tens of
// milliseconds: the device opens right after the first frame.
void openSound() { g->session->openSound(); }

void frame() {
  if (!g || !g->runner) return;
  pf::WindowRunner& runner = *g->runner;
  // The page may have resized the canvas since the last frame.
  int w = 0, h = 0;
  runner.window().drawableSize(w, h);
  if (w > 0 && h > 0 && (w != runner.scene().screen().width || h != runner.scene().screen().height))
    runner.scene().screen().resize(w, h);
  const double start = emscripten_get_now();
  // The animation frames may come faster than the target frame rate ("cf_PFS_And_High").
  if (!runner.pacer().due(start)) return;
  if (!runner.step()) {
    emscripten_cancel_main_loop();
    return;
  }
  g->workMs += emscripten_get_now() - start;
  ++g->workFrames;
  if (g->game->crowd) g->mostMembers = std::max(g->mostMembers, g->game->crowd->memberCount());
  if (!g->firstFrameShown) {
    g->firstFrameShown = true;
    EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    openSound();
  }
}

}  // namespace

extern "C" {

// The tab was hidden (active = 0) or shown again (1): the app resigns active or comes back,
// which reaches the services as the plug-in's messages to the bridge (and the app-open ad's cue).
EMSCRIPTEN_KEEPALIVE void stampede_set_active(int active) {
  if (g && g->runner) g->runner->setPaused(active == 0);
}

// The canvas' size in CSS pixels; the drawable follows it times the device pixel ratio.
EMSCRIPTEN_KEEPALIVE void stampede_resize(int cssWidth, int cssHeight) {
  if (!g || !g->runner || cssWidth <= 0 || cssHeight <= 0) return;
  if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_SetWindowSize(win, cssWidth, cssHeight);
}

// The code of the language the game shows its texts in, for the page's own messages.
EMSCRIPTEN_KEEPALIVE const char* stampede_language() { return languages().currentCode().c_str(); }

// The browser is back online: events kept while offline go out now, oldest first, instead of
// waiting for the next event the backend confirms.
EMSCRIPTEN_KEEPALIVE void stampede_back_online() {
  if (g && g->session) LogEventApi::Instance().pushMemLog();
}

// Lets the automatic player take over from the next frame (the browser test's level run).
EMSCRIPTEN_KEEPALIVE void stampede_start_bot() {
  if (!g || !g->runner) return;
  // As the desktop's --bot: the menu shows for the bot's usual wait, then it holds for good.
  app::BotDriver& bot = g->runner->scene().createObject("Bot").addComponent<app::BotDriver>();
  bot.def.holdFrames = 1 << 30;
  bot.def.playOn = false;  // the page's test looks at the panel the first level ends on
}

// The game's state as JSON, for the page and the browser test.
EMSCRIPTEN_KEEPALIVE const char* stampede_state() {
  if (!g || !g->game) return "{}";
  const GameMaster& gm = *g->game->gameMaster;
  const char* state = gm.gameStates == GAME_STATES::MENU     ? "menu"
                      : gm.gameStates == GAME_STATES::INGAME ? "running"
                                                             : (gm.isLosewhenRun ? "lost" : "end");
  const pf::Screen& screen = g->runner->scene().screen();
  g->state = fmt::format(
      R"({{"state":"{}","level":{},"gold":{},"members":{},"mostMembers":{},"distance":{:.2f},)"
      R"("length":{:.2f},"heroX":{:.3f},"frame":{},"paused":{},"width":{},"height":{},"frameMs":{:.3f},)"
      R"("resultPanel":{},"targetFps":{}}})",
      state, GameRes::Level(), GameRes::Gold(), g->game->crowd ? g->game->crowd->memberCount() : 0,
      g->mostMembers, gm.currentRunDistance, g->game->level ? g->game->level->mapLength : 0.0f,
      g->game->crowd && g->game->crowd->MainChar() ? g->game->crowd->MainChar()->transform().position().x : 0.0f,
      g->runner->scene().time().frameCount, g->runner->isPaused() ? "true" : "false", screen.width,
      screen.height, g->runner->smoothedFrameSec() * 1000.0f,
      UIController::Instance && UIController::Instance->endGamePanelOpens > 0 ? "true" : "false",
      g->runner->pacer().targetFps());
  return g->state.c_str();
}

// Milliseconds the game spent per frame (simulation and drawing, not the wait for the next
// animation frame), averaged since the previous call. For the performance notes.
EMSCRIPTEN_KEEPALIVE double stampede_frame_work_ms() {
  if (!g || g->workFrames == 0) return 0.0;
  const double ms = g->workMs / g->workFrames;
  g->workMs = 0.0;
  g->workFrames = 0;
  return ms;
}

// Joins n characters to the crowd at once, as if gathered (frame-time measurements).
EMSCRIPTEN_KEEPALIVE void stampede_gather(int n) {
  if (g && g->game && n > 0) gatherIntoCrowd(*g->game, n);
}

// Every key of the player's store with its value, as JSON: the browser test compares it
// across a page reload.
EMSCRIPTEN_KEEPALIVE const char* stampede_store_dump() {
  static std::string out;
  nlohmann::json j = nlohmann::json::object();
  pf::store().forEach([&j](const std::string& key, const pf::Value& v) {
    std::visit([&](const auto& x) { j[key] = x; }, v);
  });
  out = j.dump();
  return out.c_str();
}

// Writes an int through the game's store, as the game's own writes go (the reload check).
EMSCRIPTEN_KEEPALIVE int stampede_store_set_int(const char* key, int value) {
  return key && pf::store().set(key, pf::Value{int32_t{value}}) ? 1 : 0;
}

// A value from the player's store, for the browser test's reload check (0 when absent).
EMSCRIPTEN_KEEPALIVE int stampede_store_int(const char* key) {
  return key ? pf::store().getInt(key, 0) : 0;
}

// The browser build's own pieces behind the services' seams, for the browser test: SHA-256
// (libmd), the URL helpers (the page's URL parser), the advertising id (the browser's random
// source), HTTP (fetch) and the ad networks (no threads).
EMSCRIPTEN_KEEPALIVE const char* stampede_check(const char* what, const char* arg) {
  static std::string out;
  const std::string w = what ? what : "", a = arg ? arg : "";
  if (w == "sha256") out = svc::sha256Hex(a);
  else if (w == "escape") out = pf::url::escape(a);
  else if (w == "unescape") out = pf::url::unescape(a);
  else if (w == "scheme") out = pf::url::scheme(a);
  else if (w == "safe") out = pf::url::isSafeRemoteLink(a) ? "yes" : "no";
  else if (w == "query") out = pf::url::withQuery(a, {{"gameid", "1013"}, {"country", "v&n=1;s;\n"}, {"x", "a b/\xc3\xa9"}});
  else if (w == "adsid") pf::nativePlugin().getAdsIdentify([](const std::string& id) { out = id; });
  else if (w == "adevents")
    out = std::to_string(g && g->session ? g->session->adNetworks().max().eventsSent() + g->session->adNetworks().admob().eventsSent() : -1);
  else out.clear();
  return out.c_str();
}

// One request through the game's HTTP client; stampede_http_answer() has its answer as JSON
// once it came ("" before).
EMSCRIPTEN_KEEPALIVE void stampede_http_get(const char* url, int maxBytes, int attempts) {
  static std::string* answer = nullptr;
  if (!answer) answer = new std::string();
  answer->clear();
  if (!g || !g->session || !url) return;
  pf::HttpRequest r;
  r.url = url;
  if (maxBytes > 0) r.maxResponseBytes = static_cast<size_t>(maxBytes);
  r.maxAttempts = std::max(1, attempts);
  r.backoffMs = 10;
  g->session->services().http().send(r, [](const pf::HttpResponse& resp) {
    nlohmann::json j = {{"ok", resp.ok}, {"status", resp.status}, {"error", resp.error},
                        {"bytes", resp.body.size()}, {"attempts", resp.attempts}};
    *answer = j.dump();
  });
  g->httpAnswer = answer;
}

EMSCRIPTEN_KEEPALIVE const char* stampede_http_answer() {
  return g && g->httpAnswer ? g->httpAnswer->c_str() : "";
}

}  // extern "C"

int main(int argc, char** argv) {
  stampede_js_link_sdl_helpers();
  g = new WebGame();  // lives as long as the tab
  app::WebArgs args = app::parseWebArgs(argc, argv);
  for (const std::string& why : args.refused) pf::log::warn("web: address not taken: {}", why);
  g->resources = std::make_unique<pf::Resources>("/assets");
  pf::setResourcesRoot("/assets");
  pf::WindowRunnerDef def;
  def.renderer.fontPath = "/fonts/DejaVuSans-Bold.ttf";
  // The renderer keeps the texture: the decoded pixels go with the upload, none stay cached.
  def.renderer.loadSprite = [](const std::string& path, pf::PixelBuffer& out) {
    pf::Image img;
    std::string error;
    if (!g->resources->readImage(path, img, &error)) {
      pf::log::warn("resource: {}", error);
      return false;
    }
    out.width = img.width;
    out.height = img.height;
    out.rgba = std::move(img.rgba);
    return true;
  };
  def.window.width = args.width;
  def.window.height = args.height;
  def.window.vsync = false;  // the browser paces the frames
  def.showFrameTime = args.fps;
  args.session.sounds = g->resources.get();
  args.session.soundAfterFirstFrame = true;
  g->session = std::make_unique<app::PlaySession>(args.session, def);
  if (!g->session->isOpen()) {
    pf::log::error("web: {}", g->session->error());
    EM_ASM({ if (Module.onFatal) Module.onFatal(UTF8ToString($0)); }, g->session->error().c_str());
    return 1;
  }
  g->runner = &g->session->window();
  g->game = &g->session->game();
  if (args.bot) stampede_start_bot();
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
