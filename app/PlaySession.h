#pragma once
// One play session: everything a player's game is made of, built in one place for every front
// end (the window, `--headless --frames`, the whole-level campaign, the browser tab). In
// building order, destroyed in reverse:
//   the player's store -> the ad networks -> the runner (window or none) and its scene ->
//   the first scene's ad objects -> the game scene -> the services root (analytics,
//   attribution, backend log, remote configuration, device helper, dispatcher, plug-in
//   bridge) -> the links between game, ads and services (app::ServiceLinks and the
//   front end's own: frame rate, plug-in messages).
// A front end chooses only its window or none, who plays, its clock and its network settings:
//
//   app::PlaySession s({.dataDir = dir, .player = app::Player::Automatic,
//                       .clock = {.fixedStepSec = 1.0f / 60.0f, .seed = 5},
//                       .network = {.backend = "http://127.0.0.1:8787/"}});
//   s.headless().runFrames(600);
#include "ads/AdsSetup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pf {
class HeadlessRunner;
class KeyValueStore;
class Scene;
class SdlAudioBackend;
class Resources;
class WindowRunner;
struct WindowRunnerDef;
}  // namespace pf
struct GameSceneParts;
class ServicesRoot;

namespace app {

struct ServiceLinks;
struct FrontEndLinks;

// Who holds the finger. The automatic player watches every ad it meets to its end; a person
// closes them.
enum class Player { Person, Automatic };

// Where the progress lives.
enum class StoreSource {
  DataDir,    // the store file in the data folder (pf::openUserStore)
  Browser,    // the page's IndexedDB folder (web build only; natively: the data folder)
  Installed,  // whatever pf::store() already is (tests bring their own)
};

struct ClockDef {
  // > 0: every frame advances this much game time and the wall clock moves with the frames, so
  // runs repeat; 0: real time (window only; headless runs always have a step).
  float fixedStepSec = 0.0f;
  uint32_t seed = 1;  // the shared random source and the simulated ad networks
  // Where a fixed-step wall clock starts (ms since the epoch); unset: the real date now.
  std::optional<int64_t> startMs{};
};

struct NetworkDef {
  std::string backend{};          // backend event log address; empty: events wait in log.dat
  std::string otlp{};             // OpenTelemetry logs endpoint; empty: no export
  std::string remoteConfigFile{}; // a remote-configuration document applied at start
  std::string remoteConfigUrl{};  // or fetched from an https address
};

// What became of the progress when the session closed.
struct StoreOutcome {
  bool couldSave = true;  // false: the store could not be written from the start
  uint64_t failedSaves = 0;
  size_t lostValues = 0;  // still not on disk after a last try
  std::string why;
  std::string file;
};

struct PlaySessionDef {
  std::string dataDir{};  // progress, log.dat, analytics.jsonl (empty: the XDG data folder)
  StoreSource store = StoreSource::DataDir;
  Player player = Player::Person;
  ClockDef clock{};
  NetworkDef network{};
  std::string adSettings = "Ads/networks";  // a settings file or a resource path
  std::string adDemo{};  // "interstitial", "rewarded" or "native": one asked for 4 s in
  int screenWidth = 540;   // headless screen
  int screenHeight = 960;
  pf::Resources* sounds = nullptr;  // window: where the sounds are read (outlives the session)
  // The browser's first screen plays no sound, and opening its audio costs a cold start tens of
  // milliseconds: the tab opens it after its first frame (openSound()).
  bool soundAfterFirstFrame = false;
  // Called once the store is open and before anything reads it (the kill test's journal).
  std::function<void(pf::KeyValueStore&)> onStoreOpened{};
  // Called when the session closes, after the last save was tried.
  std::function<void(const StoreOutcome&)> onStoreClosed{};
  // Whether the services draw repeatable ids (advertising id, device id); unset: headless
  // sessions do, a window does not (a window's record replayed headless keeps the window's).
  std::optional<bool> repeatableIds{};
};

class PlaySession {
public:
  // Headless: a fixed-step runner (a zero step is read as 60 frames a second).
  explicit PlaySession(const PlaySessionDef& def);
  // In a window: opens it from windowDef (its clock and seed come from def.clock). When the
  // window cannot open, isOpen() is false, error() says why and nothing else was built.
  PlaySession(const PlaySessionDef& def, const pf::WindowRunnerDef& windowDef);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  bool isOpen() const { return game_ != nullptr; }
  // Opens the window's sound device once (a window session with sounds; no-op otherwise).
  void openSound();
  const std::string& error() const { return error_; }

  pf::Scene& scene();
  pf::HeadlessRunner& headless() { return *headless_; }  // headless sessions only
  pf::WindowRunner& window() { return *window_; }        // window sessions only
  bool hasWindow() const { return window_ != nullptr; }
  GameSceneParts& game() { return *game_; }
  AdsObjects& ads() { return ads_; }
  AdNetworks& adNetworks() { return *networks_; }
  ServicesRoot& services() { return *services_; }

private:
  void openStore();
  void build();

  PlaySessionDef def_;
  std::string error_;
  std::unique_ptr<pf::KeyValueStore> store_;
  StoreOutcome outcome_;
  std::unique_ptr<AdNetworks> networks_;  // outlives the scene whose adapters use it
  std::unique_ptr<pf::HeadlessRunner> headless_;
  std::unique_ptr<pf::WindowRunner> window_;
  std::unique_ptr<pf::SdlAudioBackend> sound_;
  AdsObjects ads_;
  std::unique_ptr<GameSceneParts> game_;
  std::unique_ptr<ServicesRoot> services_;  // goes before the scene
  std::unique_ptr<ServiceLinks> links_;
  std::unique_ptr<FrontEndLinks> frontEnd_;
};

// The wall clock's start for a fixed-step run: the given one, else the real date now.
int64_t clockStartOf(const ClockDef& clock);

}  // namespace app
