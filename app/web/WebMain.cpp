// The game in a browser tab. The same scene and front end as the desktop window, but the
// browser owns the frame loop: main() sets everything up and returns, and the page's
// animation frames call one step each. Nothing here blocks: the store's file system was
// loaded by the page before main(), and is copied back after each acknowledged write.
//
// The page talks to the game through the exported functions below: it pauses the game when
// the tab is hidden (the app resigns active) and resumes it when shown again, sizes the
// canvas, and the browser test reads the game's state.
#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "app/Bot.h"
#include "app/ServiceLinks.h"
#include "crowd/AlliesController.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "game/GameScene.h"
#include "game/level/LevelController.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"
#include "platform/native/DesktopPlugin.h"
#include "platform/resource/Resources.h"
#include "platform/sdl/SdlAudioBackend.h"
#include "platform/sdl/SdlPlugin.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/KeyValueStore.h"
#include "platform/web/WebStorage.h"
#include "progression/GameRes.h"
#include "services/ServicesRoot.h"
#include "services/Sha256.h"
#include "platform/net/HttpClient.h"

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

// Everything the tab keeps alive between frames; destroyed in reverse order of declaration.
// As in the desktop window: the ad networks outlive the scene, the services go before it.
// The tab has no threads: the simulated networks answer from the frame that moves their
// clock, and HTTP is the page's fetch, answered through the scene's main-loop queue.
struct WebGame {
  std::unique_ptr<pf::Resources> resources;
  std::unique_ptr<AdNetworks> adNetworks;
  std::unique_ptr<pf::WindowRunner> runner;
  std::unique_ptr<pf::SdlAudioBackend> sound;
  std::unique_ptr<pf::KeyValueStore> store;
  std::unique_ptr<GameSceneParts> game;
  std::unique_ptr<ServicesRoot> services;
  std::unique_ptr<app::ServiceLinks> links;
  size_t mostMembers = 0;
  bool firstFrameShown = false;
  double workMs = 0.0;  // time spent inside frames since the last stampede_frame_work_ms()
  int workFrames = 0;
  std::string state;  // the last answer of stampede_state()
  std::string* httpAnswer = nullptr;  // stampede_http_get's answer
};

WebGame* g = nullptr;

void frame() {
  if (!g || !g->runner) return;
  pf::WindowRunner& runner = *g->runner;
  // The page may have resized the canvas since the last frame.
  int w = 0, h = 0;
  runner.window().drawableSize(w, h);
  if (w > 0 && h > 0 && (w != runner.scene().screen().width || h != runner.scene().screen().height))
    runner.scene().screen().resize(w, h);
  const double start = emscripten_get_now();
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
  }
}

bool hasArg(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

int argInt(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

extern "C" {

// The tab was hidden (active = 0) or shown again (1).
EMSCRIPTEN_KEEPALIVE void stampede_set_active(int active) {
  if (g && g->runner) g->runner->setPaused(active == 0);
}

// The canvas' size in CSS pixels; the drawable follows it times the device pixel ratio.
EMSCRIPTEN_KEEPALIVE void stampede_resize(int cssWidth, int cssHeight) {
  if (!g || !g->runner || cssWidth <= 0 || cssHeight <= 0) return;
  if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_SetWindowSize(win, cssWidth, cssHeight);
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
      R"("resultPanel":{}}})",
      state, GameRes::Level(), GameRes::Gold(), g->game->crowd ? g->game->crowd->memberCount() : 0,
      g->mostMembers, gm.currentRunDistance, g->game->level ? g->game->level->mapLength : 0.0f,
      g->game->crowd && g->game->crowd->MainChar() ? g->game->crowd->MainChar()->transform().position().x : 0.0f,
      g->runner->scene().time().frameCount, g->runner->isPaused() ? "true" : "false", screen.width,
      screen.height, g->runner->smoothedFrameSec() * 1000.0f,
      UIController::Instance && UIController::Instance->endGamePanelOpens > 0 ? "true" : "false");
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
    out = std::to_string(g && g->adNetworks ? g->adNetworks->max().eventsSent() + g->adNetworks->admob().eventsSent() : -1);
  else out.clear();
  return out.c_str();
}

// One request through the game's HTTP client; stampede_http_answer() has its answer as JSON
// once it came ("" before).
EMSCRIPTEN_KEEPALIVE void stampede_http_get(const char* url, int maxBytes, int attempts) {
  static std::string* answer = nullptr;
  if (!answer) answer = new std::string();
  answer->clear();
  if (!g || !g->services || !url) return;
  pf::HttpRequest r;
  r.url = url;
  if (maxBytes > 0) r.maxResponseBytes = static_cast<size_t>(maxBytes);
  r.maxAttempts = std::max(1, attempts);
  r.backoffMs = 10;
  g->services->http().send(r, [](const pf::HttpResponse& resp) {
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
  const int width = argInt(argc, argv, "--width", 540);
  const int height = argInt(argc, argv, "--height", 960);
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
  def.window.width = width;
  def.window.height = height;
  def.window.vsync = false;  // the browser paces the frames
  def.fixedStepSec = hasArg(argc, argv, "--fixed-step") ? 1.0f / 60.0f : 0.0f;
  def.seed = static_cast<uint32_t>(argInt(argc, argv, "--seed", 1));
  def.showFrameTime = hasArg(argc, argv, "--fps");
  g->runner = std::make_unique<pf::WindowRunner>();
  if (!g->runner->open(def)) {
    pf::log::error("web: {}", g->runner->lastError());
    EM_ASM({ if (Module.onFatal) Module.onFatal(UTF8ToString($0)); }, g->runner->lastError().c_str());
    return 1;
  }
  g->sound = std::make_unique<pf::SdlAudioBackend>(*g->resources);
  if (g->sound->open())
    pf::setAudioBackend(g->sound.get());
  else
    pf::log::warn("sound: no audio device; playing silent");
  g->store = pf::web::openPersistentUserStore();
  g->adNetworks = AdNetworks::create(
      {.settingsJson = readAdNetworkSettings("Ads/networks").value_or(""), .seed = def.seed});
  AdsObjects ads = addAdsObjects(g->runner->scene(), *g->adNetworks);
  // The automatic player watches the ads it meets, as on the desktop.
  ads.overlay->viewer = hasArg(argc, argv, "--bot") ? AdsOverlay::Viewer::WatchToEnd : AdsOverlay::Viewer::Player;
  g->game = buildGameScene(g->runner->scene());
  // The tab shown again is the app coming to the foreground: the app-open ad's cue.
  g->runner->onActiveChanged = [](bool active) {
    if (active && AdsHelper::Instance) AdsHelper::Instance->showOpenAds();
  };
  if (auto* desktop = dynamic_cast<pf::DesktopPlugin*>(&pf::nativePlugin())) pf::installSdlPluginHooks(*desktop);
  ServicesOptions so;
  so.dataDir = "/data";  // the persistent folder the page mounted
  g->services = std::make_unique<ServicesRoot>(g->runner->scene(), so);
  g->links = std::make_unique<app::ServiceLinks>();
  if (hasArg(argc, argv, "--bot")) stampede_start_bot();
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
