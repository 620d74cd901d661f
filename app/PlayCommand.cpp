// `stampede`: runs the game in a window, or headless when there is no display (or when asked).
#include "app/Bot.h"
#include "app/LevelSession.h"
#include "app/ServiceLinks.h"
#include "app/Commands.h"
#include "app/PictureWindow.h"
#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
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
#include "platform/sdl/SdlAudioBackend.h"
#include "platform/sdl/SdlPlugin.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/DataDir.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/UserStore.h"
#include "progression/GameRes.h"
#include "services/ServicesRoot.h"

#include <fmt/format.h>

#include <cstdio>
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
};

// Asks for one ad a few seconds in, for pictures of the ad overlay.
class AdDemo : public pf::Component {
public:
  std::string kind;
  void start() override {
    invoke("demo", 4.0f, [k = kind] {
      AdsHelper* ads = AdsHelper::Instance;
      if (!ads) return;
      if (k == "interstitial") ads->showFull(true, 99, "AdDemo", false, nullptr);
      if (k == "rewarded") ads->showGift("AdDemo", nullptr);
      if (k == "native") ads->showNative({40, 520, 460, 240});
    });
  }
};

// The networks for one play session, and the first scene's ad objects on them.
struct AdsSession {
  std::unique_ptr<AdNetworks> networks;
  AdsObjects objects;
  void open(pf::Scene& scene, const PlayOptions& opt, AdsOverlay::Viewer viewer) {
    networks = AdNetworks::create({.settingsJson = readAdNetworkSettings(opt.ads).value_or(""), .seed = opt.seed});
    objects = addAdsObjects(scene, *networks);
    objects.overlay->viewer = viewer;
    if (!opt.adDemo.empty()) scene.createObject("AdDemo").addComponent<AdDemo>().kind = opt.adDemo;
  }
};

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


// The service side of the first scene, configured from the command line.
std::unique_ptr<ServicesRoot> startServices(pf::Scene& scene, const PlayOptions& opt, bool headless) {
  ServicesOptions so;
  const pf::DataDirResult dir = pf::dataDir(opt.dataDir);
  if (dir.ok()) so.dataDir = dir.path;
  so.backendAddress = opt.backend;
  so.otlpLogsUrl = opt.otlp;
  so.remoteConfig.file = opt.remoteConfigFile;
  so.remoteConfig.url = opt.remoteConfigUrl;
  so.repeatableIds = headless;
  return std::make_unique<ServicesRoot>(scene, so);
}

// The player's store for one play session, installed as the game's store while it lives.
struct StoreSession {
  std::unique_ptr<pf::KeyValueStore> store;
  ~StoreSession() {
    if (!store) return;
    if (auto* file = dynamic_cast<pf::SqliteStore*>(store.get()); file && !progressNotKept) {
      const bool saved = file->saveHeld();  // one last try, before the outcome is told
      if (file->failedSaves() > 0)
        saveTrouble = {file->failedSaves(), saved ? 0 : file->heldWrites(), file->lastSaveError(),
                       file->path().string()};
    }
    pf::setStore(nullptr);
  }
};

// Opened before a headless runner installs its replay clock, so a damaged store is moved aside
// under the real date.
void openStore(StoreSession& session, const PlayOptions& opt) {
  if (!opt.assets.empty()) pf::setResourcesRoot(opt.assets);
  session.store = pf::openUserStore(opt.dataDir);
  progressNotKept = !session.store->canSave();
  saveTrouble = {};
  installKillTestHooks(*session.store);
}

int runHeadless(const PlayOptions& opt) {
  const int frames = opt.frames > 0 ? opt.frames : kHeadlessFrames;
  StoreSession store;
  openStore(store, opt);
  AdsSession ads;  // its networks outlive the runner's scene
  pf::HeadlessRunner runner({.stepSec = opt.fixedStep > 0.0f ? opt.fixedStep : 1.0f / 60.0f,
                             .screenWidth = opt.width,
                             .screenHeight = opt.height,
                             .seed = opt.seed});
  ads.open(runner.scene(), opt, AdsOverlay::Viewer::WatchToEnd);
  // Declared after the runner: the game's services go before its scene.
  const std::unique_ptr<GameSceneParts> game = buildGameScene(runner.scene());
  const std::unique_ptr<ServicesRoot> services = startServices(runner.scene(), opt, true);
  const ServiceLinks links;
  useTestTrack(*game, opt.modules);
  addStartCrowd(runner.scene(), *game, opt.crowd);
  int level = GameRes::Level();
  scheduleBot(runner, {.holdFrames = std::max<int64_t>(1, frames - 60)});
  size_t mostMembers = 0;
  for (int i = 0; i < frames; ++i) {
    runner.runFrames(1);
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
  std::printf("level %d: ran %d frames headless (bot holding and weaving)\n", level, frames);
  std::printf("  crowd: %zu members now, %zu at most; ran %.1f of %.1f units; state: %s\n",
              game->crowd ? game->crowd->memberCount() : 0, mostMembers, gm.currentRunDistance,
              length, state);
  std::printf("  ads: %d shown, %d rewards paid\n", ads.objects.ads->adsShownCount(),
              ads.objects.ads->rewardsPaidCount());
  std::printf("  %zu scene objects, scene hash %016llx\n", runner.scene().objectCount(),
              static_cast<unsigned long long>(runner.scene().stateHash()));
  return 0;
}

// Whole levels, one after another, on the saved progress: one line per level, then a summary.
// A level that never ends stops the session (exit status 3) instead of hanging it.
int runLevels(const PlayOptions& opt) {
  // The lines are the output; the game's diagnostics would bury them.
  pf::log::setConsoleLevel(spdlog::level::warn);
  StoreSession store;
  openStore(store, opt);
  AdsSession ads;  // its networks outlive the runner's scene
  pf::HeadlessRunner runner({.stepSec = opt.fixedStep > 0.0f ? opt.fixedStep : 1.0f / 60.0f,
                             .screenWidth = opt.width,
                             .screenHeight = opt.height,
                             .seed = opt.seed});
  // The ads are the simulated network's: the automatic player answers rewarded offers by its
  // policy, and every ad that opens is watched to its end.
  ads.open(runner.scene(), opt, AdsOverlay::Viewer::WatchToEnd);
  const std::unique_ptr<GameSceneParts> game = buildGameScene(runner.scene());
  LevelSessionDef def;
  def.ads = adPolicyNamed(opt.policy).value_or(AdPolicy::None);
  def.adSeed = opt.seed;
  def.spend = opt.spend;
  LevelSession session(runner, *game, def);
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
      std::printf("%s\n", levelLine(r).c_str());
    } else {
      std::printf("level %d (%s): %s, %d of %d gathered, gold %d -> %d, %d key%s, %.1f s\n", r.level,
                  levelKindName(r.kind), levelResultName(r.result), r.gathered, r.neutrals, r.goldBefore, r.goldAfter,
                  r.keys, r.keys == 1 ? "" : "s", r.gameSeconds);
    }
    std::fflush(stdout);
    if (r.result == LevelResult::CutOff) break;
  }
  if (opt.json) {
    std::printf("%s\n", summaryLine(records, levelBefore, GameRes::Level()).c_str());
  } else {
    int won = 0;
    for (const LevelRecord& r : records) won += r.result == LevelResult::Win;
    std::printf("%zu levels played, %d won: level %d -> %d, gold %d -> %d\n", records.size(), won, levelBefore,
                GameRes::Level(), records.empty() ? GameRes::Gold() : records.front().goldBefore, GameRes::Gold());
  }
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
  AdsSession ads;  // its networks outlive the window's scene
  // So does the store: a sequence that ends with the scene (a chest's count) still commits.
  StoreSession store;
  auto runner = std::make_unique<pf::WindowRunner>();
  if (!runner->open(def)) {
    if (shot) {
      std::fprintf(stderr, "stampede: %s; cannot take a screenshot\n", runner->lastError().c_str());
      return 1;
    }
    const std::string why = runner->lastError();
    runner.reset();
    if (opt.frames > 0 && opt.levels == 0 && opt.untilLevel == 0) {
      std::printf("stampede: %s; running headless\n", why.c_str());
      return runHeadless(opt);
    }
    PlayOptions levels = opt;
    levels.levels = opt.levels > 0 || opt.untilLevel > 0 ? opt.levels : kLevelsWithoutDisplay;
    std::printf("stampede: %s; playing %d levels headless with the automatic player\n",
                why.c_str(), levels.levels);
    std::fflush(stdout);
    return runLevels(levels);
  }
  pf::SdlAudioBackend sound(resources);
  if (sound.open())
    pf::setAudioBackend(&sound);
  else
    pf::log::warn("sound: no audio device; playing silent");
  openStore(store, opt);
  // The automatic player also watches the ads it meets, unless the run is for a picture of one.
  ads.open(runner->scene(), opt,
           opt.bot && opt.adDemo.empty() ? AdsOverlay::Viewer::WatchToEnd : AdsOverlay::Viewer::Player);
  const std::unique_ptr<GameSceneParts> game = buildGameScene(runner->scene());
  useTestTrack(*game, opt.modules);
  addStartCrowd(runner->scene(), *game, opt.crowd);
  // Coming back to the game is the desktop's "app to the foreground": the app-open ad's cue,
  // which a phone's native plug-in sends. Its gate is closed unless configured.
  runner->onActiveChanged = [](bool active) {
    if (active && AdsHelper::Instance) AdsHelper::Instance->showOpenAds();
  };
  auto* desktop = dynamic_cast<pf::DesktopPlugin*>(&pf::nativePlugin());
  if (desktop) pf::installSdlPluginHooks(*desktop);
  struct PluginReset {
    pf::DesktopPlugin* p;
    ~PluginReset() {
      if (p) pf::removeSdlPluginHooks(*p);
    }
  } pluginReset{desktop};
  const std::unique_ptr<ServicesRoot> services = startServices(runner->scene(), opt, false);
  const ServiceLinks links;
  if (opt.bot) {
    BotDef& bot = runner->scene().createObject("Bot").addComponent<BotDriver>().def;
    bot.holdFrames = 1 << 30;
    bot.steer = true;
    bot.ads = adPolicyNamed(opt.policy).value_or(AdPolicy::None);
    bot.adSeed = opt.seed;
  }
  struct AudioReset {
    ~AudioReset() { pf::setAudioBackend(nullptr); }
  } audioReset;
  if (!shot) {
    runner->run(opt.frames);
    return 0;
  }
  const int frames = opt.frames > 0 ? opt.frames : kScreenshotFrames;
  runner->run(frames);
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
      "2 options that cannot go together; 3 a level never ended; 4 --until-level not reached; 100 and up: options "
      "not understood.");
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
  return [opt] {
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
