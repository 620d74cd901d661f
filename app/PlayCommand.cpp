// `stampede`: runs the game in a window, or headless when there is no display (or when asked).
#include "app/Bot.h"
#include "app/LevelSession.h"
#include "app/PlaySession.h"
#include "app/Commands.h"
#include "app/ReplayTape.h"
#include "app/PictureWindow.h"
#include "ads/AdsHelper.h"
#include "ads/AdsSetup.h"
#include "app/KillTestHooks.h"
#include "crowd/AlliesController.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/level/LevelController.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/resource/Resources.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/DataDir.h"
#include "platform/store/KeyValueStore.h"
#include "progression/GameRes.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace app {

namespace {

// What the game does on a machine without a display when nothing else is asked.
constexpr int kLevelsWithoutDisplay = 10;
constexpr int kHeadlessFrames = 1200;  // --frames 0 headless
constexpr int kScreenshotFrames = 30;  // --frames 0 with --screenshot

struct PlayOptions {
  std::string dataDir;
  std::string assets;
  int width = 540;
  int height = 960;
  uint32_t seed = 1;
  float fixedStep = 0.0f;
  bool headless = false;
  std::string screenshot;
  int frames = 0;
  bool fps = false;
  bool bot = false;
  int levels = 0;  // headless: whole levels to play instead of a number of frames
  int untilLevel = 0;  // headless: play until the stored level reaches this (levels: the bound)
  std::string policy = "none";
  bool spend = false;
  bool json = false;
  std::vector<std::string> modules;
  int crowd = 0;
  std::string ads = "Ads/networks";  // ad network settings: a file, or a resource path
  std::string adDemo;                // "interstitial", "rewarded" or "native": asked for at 4 s
  std::string backend;
  std::string otlp;
  std::string remoteConfigFile;
  std::string remoteConfigUrl;
  int64_t clockStartMs = 0;  // fixed-step runs: the wall clock's start (0: the real date)
  bool verbose = false;      // headless: the game's info lines on the console too
  std::string record;                 // --record FILE
  const RunRecord* replay = nullptr;  // `stampede replay`: the record this run plays back
  bool windowAssembly = false;        // a window's record replayed without a window
  bool watch = false;                 // a headless record replayed: show it in a window
  int watchFromLevel = 0;             // from this level on (the ones before run at full speed)
};

// What a record keeps of the options (the data folder, the assets and the network are the
// replaying machine's own).
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PlayOptions, width, height, seed, fixedStep, headless, screenshot,
                                                frames, fps, bot, levels, untilLevel, policy, spend, json, modules,
                                                crowd, adDemo)

TapeDef tapeDef(const PlayOptions& opt, const char* mode) {
  TapeDef d{.recordFile = opt.record, .replay = opt.replay, .mode = mode, .options = opt};
  if (!opt.record.empty()) {
    d.adSettings = readAdNetworkSettings(opt.ads).value_or("");
    if (!opt.remoteConfigFile.empty()) {
      std::ifstream in(opt.remoteConfigFile, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      d.remoteConfig = text.str();
    }
  }
  return d;
}

// Gives the crowd its members once it has reset to the main character (the frame after the
// scene opens), then leaves.
class StartCrowd : public pf::Component {
public:
  GameSceneParts* game = nullptr;
  int members = 0;
  uint32_t ticks() const override { return pf::TickUpdate; }
  void update() override {
    if (game) gatherCrowdOf(*game, members);
    scene().destroy(gameObject());
  }
};

void addStartCrowd(pf::Scene& scene, GameSceneParts& game, int members) {
  if (members <= 1) return;
  auto& c = scene.createObject("StartCrowd").addComponent<StartCrowd>();
  c.game = &game;
  c.members = members;
}

// A window that shows a headless run as it replays: the run stays the recorded one (its own
// runner, clock and assembly), the window only draws its scene after each frame. Opened before
// the runner, with the run's seed, since opening a window seeds the shared random source.
struct ReplayWatch {
  int fromLevel = 0;
  std::unique_ptr<pf::Resources> resources{};
  std::unique_ptr<pf::WindowRunner> window{};
  std::string error{};
  bool open(const PlayOptions& opt) {
    if (!opt.watch) return true;
    resources = std::make_unique<pf::Resources>(opt.assets.empty() ? pf::defaultAssetsRoot()
                                                                   : std::filesystem::path(opt.assets));
    pf::WindowRunnerDef def;
    loadSpritesFrom(*resources, def);
    def.window.width = opt.width;
    def.window.height = opt.height;
    def.seed = opt.seed;
    def.devicePointer = false;
    window = std::make_unique<pf::WindowRunner>();
    if (window->open(def)) return true;
    error = window->lastError();
    window.reset();
    return false;
  }
  void frame(pf::Scene& scene) {
    if (window && GameRes::Level() >= fromLevel && !window->showScene(scene)) window.reset();  // closed: run on unseen
  }
};

// Set when this session's store is the in-memory stand-in: the run goes on, but ends non-zero.
bool progressNotKept = false;

// Saves that failed while the run went on (a disk that filled up, a file taken away): the
// game plays on in memory, and the run ends non-zero so a script learns of it.
struct SaveTrouble {
  uint64_t failed = 0;  // saves the game was told did not reach the file
  size_t lost = 0;      // values still not on disk when the session closed
  std::string why;
  std::string file;
};
SaveTrouble saveTrouble;


// What every play run shares: the session's description from the command line. The
// front ends add only their window or none and their clock.
PlaySessionDef sessionDef(const PlayOptions& opt, Player player, ClockDef clock) {
  if (!opt.assets.empty()) pf::setResourcesRoot(opt.assets);
  saveTrouble = {};
  return {.dataDir = opt.dataDir,
          .player = player,
          .clock = clock,
          .network = {.backend = opt.backend,
                      .otlp = opt.otlp,
                      .remoteConfigFile = opt.remoteConfigFile,
                      .remoteConfigUrl = opt.remoteConfigUrl},
          .adSettings = opt.ads,
          .adDemo = opt.adDemo,
          .screenWidth = opt.width,
          .screenHeight = opt.height,
          .onStoreOpened = [](pf::KeyValueStore& store) {
            progressNotKept = !store.canSave();
            installKillTestHooks(store);
          },
          .onStoreClosed = [](const StoreOutcome& o) {
            if (o.failedSaves > 0) saveTrouble = {o.failedSaves, o.lostValues, o.why, o.file};
          }};
}

// A headless run's clock: a fixed step (60 a second unless told), its wall clock from the
// real date unless --clock-start pins it.
ClockDef headlessClock(const PlayOptions& opt) {
  ClockDef c{.fixedStepSec = opt.fixedStep > 0.0f ? opt.fixedStep : 1.0f / 60.0f, .seed = opt.seed};
  if (opt.clockStartMs > 0) c.startMs = opt.clockStartMs;
  c.startMs = clockStartOf(c);  // known here, so a record keeps it
  return c;
}

// The tape sees the store as the run found it, before anything reads it.
void tapeTheStore(PlaySessionDef& sd, RunTape& tape) {
  sd.onStoreOpened = [opened = std::move(sd.onStoreOpened), &tape](pf::KeyValueStore& store) {
    if (opened) opened(store);
    tape.storeOpened(store);
  };
}

int runHeadless(const PlayOptions& opt) {
  // The summary is the output; the game's diagnostics would bury it unless asked for.
  if (!opt.verbose) pf::log::setConsoleLevel(spdlog::level::warn);
  const int frames = opt.frames > 0 ? opt.frames : kHeadlessFrames;
  RunTape tape(tapeDef(opt, "frames"));
  ReplayWatch watch{.fromLevel = opt.watchFromLevel};
  if (!watch.open(opt)) {
    std::fprintf(stderr, "stampede: %s; cannot show the replay\n", watch.error.c_str());
    return 1;
  }
  // A window's record replayed here is built as the window built it.
  const bool automatic = !opt.windowAssembly || (opt.bot && opt.adDemo.empty());
  const ClockDef clock = headlessClock(opt);
  PlaySessionDef sd = sessionDef(opt, automatic ? Player::Automatic : Player::Person, clock);
  if (opt.windowAssembly) sd.repeatableIds = false;
  tapeTheStore(sd, tape);
  PlaySession session(sd);
  pf::HeadlessRunner& runner = session.headless();
  GameSceneParts* game = &session.game();
  useTestTrack(*game, opt.modules);
  addStartCrowd(runner.scene(), *game, opt.crowd);
  if (opt.windowAssembly && opt.bot) runner.scene().createObject("Bot");  // the record plays the bot's part
  int level = GameRes::Level();
  tape.sceneBuilt(runner.scene(), *clock.startMs, &runner);
  scheduleBot(runner, {.holdFrames = std::max<int64_t>(1, frames - 60)});
  size_t mostMembers = 0;
  for (int i = 0; i < frames; ++i) {
    runner.runFrames(1);
    watch.frame(runner.scene());
    // The level is built on the first frame; it is the one played even when the store held
    // something that is not a level number.
    if (i == 0 && game->level && game->level->levelBuilt > 0) level = game->level->levelBuilt;
    if (game->crowd) mostMembers = std::max(mostMembers, game->crowd->memberCount());
  }
  const GameMaster& gm = *game->gameMaster;
  const char* state = gm.gameStates == GAME_STATES::MENU     ? "menu"
                      : gm.gameStates == GAME_STATES::INGAME ? "running"
                                                             : (gm.isLosewhenRun ? "lost on the road" : "at the end");
  const float length = game->level ? game->level->mapLength : 0.0f;
  // The window prints none of this: its replay's lines are the window's.
  if (!opt.windowAssembly) {
    tape.line(fmt::format("level {}: ran {} frames headless (bot holding and weaving)", level, frames));
    tape.line(fmt::format("  crowd: {} members now, {} at most; ran {:.1f} of {:.1f} units; state: {}",
                          game->crowd ? game->crowd->memberCount() : 0, mostMembers, gm.currentRunDistance, length,
                          state));
    tape.line(fmt::format("  ads: {} shown, {} rewards paid", session.ads().ads->adsShownCount(),
                          session.ads().ads->rewardsPaidCount()));
    tape.line(fmt::format("  {} scene objects, scene hash {:016x}", runner.scene().objectCount(),
                          runner.scene().stateHash()));
  }
  return tape.finish(runner.scene());
}

// Whole levels, one after another, on the saved progress: one line per level, then a summary.
// A level that never ends stops the session (exit status 3) instead of hanging it.
int runLevels(const PlayOptions& opt) {
  // The lines are the output; the game's diagnostics would bury them.
  pf::log::setConsoleLevel(spdlog::level::warn);
  // The ads are the simulated network's: the automatic player answers rewarded offers by its
  // policy, and every ad that opens is watched to its end.
  RunTape tape(tapeDef(opt, "levels"));
  ReplayWatch watch{.fromLevel = opt.watchFromLevel};
  if (!watch.open(opt)) {
    std::fprintf(stderr, "stampede: %s; cannot show the replay\n", watch.error.c_str());
    return 1;
  }
  const ClockDef clock = headlessClock(opt);
  PlaySessionDef sd = sessionDef(opt, Player::Automatic, clock);
  tapeTheStore(sd, tape);
  PlaySession play(sd);
  pf::HeadlessRunner& runner = play.headless();
  GameSceneParts* game = &play.game();
  LevelSessionDef def;
  def.ads = adPolicyNamed(opt.policy).value_or(AdPolicy::None);
  def.adSeed = opt.seed;
  def.spend = opt.spend;
  if (watch.window) def.watch = [&](LevelSession&) { watch.frame(runner.scene()); };
  LevelSession session(runner, *game, def);
  // Replaying, the automatic player only watches: its taps are the record's.
  tape.sceneBuilt(runner.scene(), *clock.startMs, &runner);
  const int levelBefore = GameRes::Level();
  // Until a level: a bound of five tries a level unless --levels says otherwise.
  const int bound = opt.untilLevel <= 0  ? opt.levels
                    : opt.levels > 0     ? opt.levels
                                         : 5 * std::max(0, opt.untilLevel - levelBefore) + 5;
  std::vector<LevelRecord> records;
  for (int i = 0; i < bound; ++i) {
    if (opt.untilLevel > 0 && GameRes::Level() >= opt.untilLevel) break;
    records.push_back(session.playLevel());
    const LevelRecord& r = records.back();
    if (opt.json) {
      tape.line(levelLine(r));
    } else {
      tape.line(fmt::format("level {} ({}): {}, {} of {} gathered, gold {} -> {}, {} key{}, {:.1f} s", r.level,
                            levelKindName(r.kind), levelResultName(r.result), r.gathered, r.neutrals, r.goldBefore,
                            r.goldAfter, r.keys, r.keys == 1 ? "" : "s", r.gameSeconds));
    }
    if (r.result == LevelResult::CutOff) break;
  }
  if (opt.json) {
    tape.line(summaryLine(records, levelBefore, GameRes::Level()));
  } else {
    int won = 0;
    for (const LevelRecord& r : records) won += r.result == LevelResult::Win;
    tape.line(fmt::format("{} levels played, {} won: level {} -> {}, gold {} -> {}", records.size(), won, levelBefore,
                          GameRes::Level(), records.empty() ? GameRes::Gold() : records.front().goldBefore,
                          GameRes::Gold()));
  }
  if (const int taped = tape.finish(runner.scene()); taped != 0) return taped;
  if (!records.empty() && records.back().result == LevelResult::CutOff) return 3;
  if (opt.untilLevel > 0 && GameRes::Level() < opt.untilLevel) {
    std::fprintf(stderr, "stampede: level %d not reached in %d levels (stored level %d)\n", opt.untilLevel, bound,
                 GameRes::Level());
    return 4;
  }
  return 0;
}

int runWindow(const PlayOptions& opt) {
  const bool shot = !opt.screenshot.empty();
  // Pictures of the UI come from the assets; they outlive the renderer that uploads them.
  pf::Resources resources(opt.assets.empty() ? pf::defaultAssetsRoot() : std::filesystem::path(opt.assets));
  pf::WindowRunnerDef def;
  loadSpritesFrom(resources, def);
  def.window.width = opt.width;
  def.window.height = opt.height;
  def.window.hidden = shot;
  def.window.vsync = !shot;
  // Screenshots are taken at a fixed step so the same options give the same picture.
  def.fixedStepSec = opt.fixedStep > 0.0f ? opt.fixedStep : (shot ? 1.0f / 60.0f : 0.0f);
  def.seed = opt.seed;
  def.showFrameTime = opt.fps;
  def.devicePointer = opt.replay == nullptr;
  ClockDef clock{.fixedStepSec = def.fixedStepSec, .seed = opt.seed};
  if (opt.clockStartMs > 0) clock.startMs = opt.clockStartMs;
  if (clock.fixedStepSec > 0.0f) clock.startMs = clockStartOf(clock);  // known here, so a record keeps it
  RunTape tape(tapeDef(opt, "window"));
  // The automatic player also watches the ads it meets, unless the run is for a picture of one.
  PlaySessionDef sd = sessionDef(opt, opt.bot && opt.adDemo.empty() ? Player::Automatic : Player::Person, clock);
  sd.sounds = &resources;
  tapeTheStore(sd, tape);
  auto session = std::make_unique<PlaySession>(sd, def);
  if (!session->isOpen()) {
    if (shot) {
      std::fprintf(stderr, "stampede: %s; cannot take a screenshot\n", session->error().c_str());
      return 1;
    }
    const std::string why = session->error();
    session.reset();
    if (opt.frames > 0 && opt.levels == 0 && opt.untilLevel == 0) {
      std::printf("stampede: %s; running headless\n", why.c_str());
      return runHeadless(opt);
    }
    if (opt.replay) {
      std::fprintf(stderr, "stampede: %s; cannot replay in a window\n", why.c_str());
      return 1;
    }
    PlayOptions levels = opt;
    levels.levels = opt.levels > 0 || opt.untilLevel > 0 ? opt.levels : kLevelsWithoutDisplay;
    std::printf("stampede: %s; playing %d levels headless with the automatic player\n",
                why.c_str(), levels.levels);
    std::fflush(stdout);
    return runLevels(levels);
  }
  pf::WindowRunner* runner = &session->window();
  useTestTrack(session->game(), opt.modules);
  addStartCrowd(runner->scene(), session->game(), opt.crowd);
  if (opt.bot && opt.replay) {
    runner->scene().createObject("Bot");  // the record plays the bot's part
  } else if (opt.bot) {
    BotDef& bot = runner->scene().createObject("Bot").addComponent<BotDriver>().def;
    bot.holdFrames = 1 << 30;
    bot.steer = true;
    bot.ads = adPolicyNamed(opt.policy).value_or(AdPolicy::None);
    bot.adSeed = opt.seed;
  }
  tape.sceneBuilt(runner->scene(), clock.startMs.value_or(0), nullptr);
  if (!shot) {
    runner->run(opt.frames);
    return tape.finish(runner->scene());
  }
  const int frames = opt.frames > 0 ? opt.frames : kScreenshotFrames;
  runner->run(frames);
  if (const int taped = tape.finish(runner->scene()); taped != 0) return taped;
  pf::PixelBuffer image;
  if (!runner->readFrame(image) || !pf::writeImage(image, opt.screenshot)) {
    std::fprintf(stderr, "stampede: screenshot %s failed\n", opt.screenshot.c_str());
    return 1;
  }
  const pf::RenderStats& st = runner->renderer().stats();
  std::printf("wrote %s (%dx%d) after %d frames: %d draw calls, %d instances\n", opt.screenshot.c_str(),
              image.width, image.height, frames, st.drawCalls, st.instances);
  return 0;
}

}  // namespace

int playRecord(const RunRecord& record, const ReplayPlace& place) {
  PlayOptions opt;
  try {
    opt = record.options.get<PlayOptions>();
  } catch (const nlohmann::json::exception& e) {
    std::fprintf(stderr, "replay: the record's options are damaged: %s\n", e.what());
    return 1;
  }
  opt.replay = &record;
  opt.dataDir = place.dataDir;
  opt.assets = place.assets;
  opt.ads = place.adSettingsFile;
  opt.remoteConfigFile = place.remoteConfigFile;
  opt.clockStartMs = record.clockStartMs;  // the day the record was made: dated logs, daily caps
  opt.width = record.screenWidth;
  opt.height = record.screenHeight;
  opt.watch = place.window;
  opt.watchFromLevel = place.fromLevel;
  if (record.mode == "levels") return runLevels(opt);
  if (record.mode == "frames") return runHeadless(opt);
  opt.watch = false;
  opt.frames = static_cast<int>(record.frames);
  opt.screenshot.clear();
  if (place.window) return runWindow(opt);
  opt.windowAssembly = true;
  return runHeadless(opt);
}

CommandRun addPlayCommand(CLI::App& root) {
  auto opt = std::make_shared<PlayOptions>();
  const CLI::Validator levelCount(
      [](const std::string& text) {
        long long n = 0;
        return CLI::detail::lexical_cast(text, n) && n >= 1 && n <= std::numeric_limits<int>::max()
                   ? std::string()
                   : "'" + text + "' is not a level count (1 or more)";
      },
      "LEVELS");
  root.footer(
      "Exit status of a play run: 0 done; 1 progress not saved (the data folder or store cannot be written, or a "
      "save failed during the run: the game plays on in memory and says so on stderr) or the screenshot failed; "
      "2 options that cannot go together; 3 a level never ended; 4 --until-level not reached; 5 the record (--record) "
      "could not be written; 100 and up: options not understood.");
  // `stampede play ...` says the same as `stampede ...`: the options belong to the game.
  root.add_subcommand("play", "play the game (the default command)")
      ->fallthrough()
      ->footer("Takes the game's options, listed by `stampede --help` (--headless, --levels N, --json, ...).");
  root.add_option("--data-dir", opt->dataDir, "folder of the saved progress (default: XDG data folder)");
  root.add_option("--assets", opt->assets, "assets folder (default: $STAMPEDE_ASSETS or the source tree's assets/)");
  root.add_option("--width", opt->width, "window width in pixels")->capture_default_str()->check(CLI::Range(64, 8192));
  root.add_option("--height", opt->height, "window height in pixels")->capture_default_str()->check(CLI::Range(64, 8192));
  root.add_option("--seed", opt->seed, "seed of the shared random source")->capture_default_str();
  root.add_option("--fixed-step", opt->fixedStep, "seconds per frame instead of real time (0: real time)")
      ->check(CLI::Range(0.0f, 1.0f));
  root.add_flag("--headless", opt->headless, "run without a window");
  root.add_option("--module", opt->modules, "lay these track modules instead of the level (repeatable: Modules/Obstacle_14)");
  root.add_option("--crowd", opt->crowd, "start the run with this many members (pictures, tests of a module)")
      ->check(CLI::Range(0, 1000));
  root.add_option("--screenshot", opt->screenshot, "render, write this picture (.png or .jpg) and exit")
      ->check(CLI::Validator(
          [](const std::string& path) {
            return pf::imageFileKind(path) != pf::ImageFileKind::Unknown
                       ? std::string()
                       : "'" + path + "' is not a .png or .jpg file name";
          },
          "FILE.png|FILE.jpg"));
  root.add_option("--frames", opt->frames,
                  fmt::format("frames to run (0: until the window closes; {} headless, {} for a screenshot)",
                              kHeadlessFrames, kScreenshotFrames))
      ->check(CLI::Validator(
          [](const std::string& text) {
            long long n = -1;
            return CLI::detail::lexical_cast(text, n) && n >= 0 && n <= std::numeric_limits<int>::max()
                       ? std::string()
                       : "'" + text + "' is not a frame count (0 or more)";
          },
          "FRAMES"));
  root.add_option("--backend", opt->backend, "backend address for the event log, e.g. http://127.0.0.1:8787/");
  root.add_option("--otlp", opt->otlp, "OpenTelemetry collector logs endpoint, e.g. http://127.0.0.1:4318/v1/logs");
  root.add_option("--remote-config", opt->remoteConfigFile, "apply this remote-configuration JSON document");
  root.add_option("--remote-config-url", opt->remoteConfigUrl, "fetch the remote configuration from this https address");
  root.add_option("--clock-start", opt->clockStartMs,
                  "fixed-step and headless runs: the wall clock's start in ms since 1970 (default: now), for "
                  "runs that must repeat across days")
      ->check(CLI::Range(int64_t{1}, int64_t{4'102'444'800'000}));
  root.add_flag("--verbose", opt->verbose, "headless: also print the game's diagnostic lines (info level)");
  root.add_flag("--fps", opt->fps, "show the frame-time overlay (F1 toggles it)");
  root.add_flag("--bot", opt->bot,
                "let the automatic player play level after level: steer, fight, tap through the panels "
                "(always on headless)");
  root.add_option("--levels", opt->levels,
                  "headless: play this many whole levels with the automatic player and sum each up")
      ->check(levelCount);
  root.add_flag("--json", opt->json, "with --levels: one JSON line per level, then a summary line");
  root.add_option("--ads", opt->ads, "ad network settings file (fill rate, latency, failures; default: healthy)")
      ->capture_default_str();
  root.add_option("--ad-demo", opt->adDemo, "ask for one ad 4 s in, for pictures of the ad overlay")
      ->check(CLI::IsMember({"interstitial", "rewarded", "native"}));
  root.add_option("--until-level", opt->untilLevel,
                  "headless: play whole levels until the stored level reaches this one (bound: --levels, else "
                  "five tries a level; exit status 4 when the bound comes first)")
      ->check(levelCount);
  root.add_option("--policy", opt->policy, "the automatic player's answer to rewarded offers: none, all or random")
      ->capture_default_str()
      ->check(CLI::IsMember({"none", "all", "random"}));
  root.add_flag("--spend", opt->spend, "the automatic player buys outfits and upgrades on the menu whenever the gold covers one");
  root.add_option("--record", opt->record,
                  "keep a record of the run in FILE (seed, options, the store as found, every pointer event), "
                  "for `stampede replay FILE`; a window run then goes at a fixed step");
  return [opt] {
    if (!opt->record.empty()) {
      if (!opt->remoteConfigUrl.empty()) {
        std::fprintf(stderr, "stampede: a fetched remote configuration cannot be replayed; save it and use "
                             "--remote-config FILE with --record\n");
        return 2;
      }
      // Real time would make every frame's length an input; a record keeps one step.
      if (opt->fixedStep <= 0.0f) opt->fixedStep = 1.0f / 60.0f;
    }
    const pf::DataDirResult dir = pf::dataDir(opt->dataDir);
    if (!dir.ok()) pf::log::warn("data folder {}: {}", dir.path.string(), dir.error);
    if (opt->json && opt->levels == 0 && opt->untilLevel == 0) {
      std::fprintf(stderr, "stampede: --json describes whole levels; it needs --levels N or --until-level L\n");
      return 2;
    }
    if (opt->headless || opt->levels > 0 || opt->untilLevel > 0) {
      if (!opt->screenshot.empty()) {
        std::fprintf(stderr, "stampede: --screenshot needs a renderer; it cannot go with --headless or --levels\n");
        return 2;
      }
    }
    const int status = opt->levels > 0 || opt->untilLevel > 0 ? runLevels(*opt)
                       : opt->headless                       ? runHeadless(*opt)
                                                             : runWindow(*opt);
    // Scripts must be able to tell that the run's progress is gone, whatever else ended it.
    std::string unsaved;
    if (progressNotKept) {
      unsaved = "progress was not saved: " + (dir.ok() ? "the store in " + dir.path.string() + " cannot be opened"
                                                       : "data folder " + dir.path.string() + ": " + dir.error);
    } else if (saveTrouble.failed > 0 && saveTrouble.lost > 0) {
      unsaved = fmt::format("progress was not saved: {} save(s) to {} failed during the run ({}); {} value(s) "
                            "never reached it",
                            saveTrouble.failed, saveTrouble.file, saveTrouble.why, saveTrouble.lost);
    } else if (saveTrouble.failed > 0) {
      unsaved = fmt::format("saving progress failed during the run: {} save(s) to {} failed ({}); all of it was "
                            "saved by the end",
                            saveTrouble.failed, saveTrouble.file, saveTrouble.why);
    }
    if (unsaved.empty()) return status;
    std::fflush(stdout);
    std::fprintf(stderr, "stampede: %s\n", unsaved.c_str());
    return status != 0 ? status : 1;
  };
}

}  // namespace app
