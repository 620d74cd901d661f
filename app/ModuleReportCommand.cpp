// `stampede module-report`: every track module of the generator's lists run headless, once
// straight down the middle and along simple best paths (five fixed lanes and a dodging run that
// steers away from the deadly colliders just ahead), each with the same crowd at its entry.
// Prints members in and out per run; a module that no run crosses with a member is a content
// fault and makes the command exit non-zero.
#include "app/Commands.h"
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/content/ContentComponents.h"
#include "game/Utilities.h"
#include "game/level/LevelController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/resource/Resources.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"
#include "progression/GameRes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

struct ReportOptions {
  std::string assets;
  std::vector<std::string> modules;  // empty: every module of the generator's lists
  int members = 20;
  bool json = false;
};

struct RunResult {
  std::string path;   // "straight", "lane -5", "dodge"
  int in = 0, out = 0, lost = 0;
};

struct ModuleResult {
  std::string module;
  std::vector<RunResult> runs;
  int bestOut() const {
    int b = 0;
    for (const RunResult& r : runs)
      if (r.path != "straight") b = std::max(b, r.out);
    return b;
  }
};

constexpr float kLanes[] = {-5.0f, -2.5f, 0.0f, 2.5f, 5.0f};

// Crowd centre across its members (x) and its front and rear (z).
struct CrowdSpan {
  float x = 0, front = 0, rear = 0;
  int count = 0;
};
CrowdSpan spanOf(const AlliesController& crowd) {
  CrowdSpan s;
  s.front = -std::numeric_limits<float>::max();
  s.rear = std::numeric_limits<float>::max();
  for (pf::GameObject* m : crowd.AlliesCrowd()) {
    const glm::vec3 p = m->transform().position();
    s.x += p.x;
    s.front = std::max(s.front, p.z);
    s.rear = std::min(s.rear, p.z);
    ++s.count;
  }
  if (s.count) s.x /= static_cast<float>(s.count);
  return s;
}

// Danger of standing at x over the next few units: overlap with the deadly colliders whose
// current bounds lie ahead, widened by the crowd's half-width.
float danger(pf::Scene& scene, float x, float front, float halfWidth) {
  float d = 0.0f;
  for (const char* tag : {Utilities::OBSTACLE_STANDARD_COLLIDER_TAG, Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER}) {
    for (pf::GameObject* o : scene.findObjectsWithTag(tag)) {
      if (!o->activeInHierarchy()) continue;
      auto* c = o->getComponent<pf::Collider>();
      if (!c || !c->enabled()) continue;
      const pf::Aabb b = c->bounds();
      if (b.max.z < front - 1.0f || b.min.z > front + 7.0f || b.min.y > 2.5f) continue;
      const float overlap = std::min(b.max.x, x + halfWidth) - std::max(b.min.x, x - halfWidth);
      if (overlap > 0.0f) d += overlap * (1.0f + 0.2f * (front + 7.0f - b.min.z));
    }
  }
  return d;
}

// One run over one module: the crowd of `members` enters it steered by `target` (a lane, or
// nullopt for the dodging run; the straight run is lane 0 without steering).
RunResult runModule(const std::string& module, int members, std::optional<float> lane, bool steer) {
  pf::MemoryStore store;
  pf::setStore(&store);
  pf::NullAudioBackend audio;
  pf::setAudioBackend(&audio);
  GameRes::Level(30);
  RunResult result;
  {
    pf::HeadlessRunner runner(pf::HeadlessRunnerDef{.seed = 5});
    std::unique_ptr<GameSceneParts> game = buildGameScene(runner.scene());
    useTestTrack(*game, {module});
    runner.runFrames(1);
    pf::Scene& scene = runner.scene();
    AlliesController& crowd = *game->crowd;
    // The crowd a player brings to this module: members gathered in a block behind the hero.
    gatherCrowdOf(*game, members);
    runner.runFrames(1);
    const PlacedModule* placed = nullptr;
    for (const PlacedModule& m : game->level->placedModules)
      if (m.pathRes == module) placed = &m;
    if (!placed) {
      result.in = static_cast<int>(crowd.memberCount());
      return result;
    }
    const float start = placed->z - placed->length * 0.5f, end = placed->z + placed->length * 0.5f;
    game->gameMaster->ClickToStartGame();
    const glm::vec2 centre(270.0f, 700.0f);
    glm::vec2 finger = centre;
    runner.pressAt(runner.frame() + 1, finger);
    const size_t deadBefore = game->deadChars ? game->deadChars->childCount() : 0;
    bool entered = false;
    float target = lane.value_or(0.0f);
    for (int f = 0; f < 60 * 30; ++f) {
      const CrowdSpan s = spanOf(crowd);
      if (s.count == 0 || game->gameMaster->gameStates != GAME_STATES::INGAME) break;
      if (!entered && s.front >= start) {
        entered = true;
        result.in = s.count;
      }
      if (s.rear > end + 1.0f) break;
      if (steer) {
        if (!lane) {  // dodge: the least dangerous of the lanes, staying put on ties
          float best = danger(scene, target, s.front, 2.0f);
          for (float x : kLanes) {
            const float d = danger(scene, x, s.front, 2.0f);
            if (d + 1e-3f < best) best = d, target = x;
          }
        }
        const float dx = std::clamp(target - s.x, -0.4f, 0.4f);
        finger.x += dx * game->movement->kConvertPxtoWorldUnit / 1.5f;
        runner.moveAt(runner.frame() + 1, finger);
      }
      runner.runFrames(1);
    }
    if (!entered) result.in = static_cast<int>(crowd.memberCount());
    result.out = static_cast<int>(crowd.memberCount());
    result.lost = game->deadChars ? static_cast<int>(game->deadChars->childCount() - deadBefore) : 0;
    game.reset();
  }
  pf::setAudioBackend(nullptr);
  pf::setStore(nullptr);
  return result;
}

std::vector<std::string> generatorModules() {
  std::vector<std::string> out;
  const pf::Template* t = pf::resources().loadTemplate("LevelController");
  if (!t) return out;
  pf::Scene scene;
  pf::InstantiateOptions o;
  o.inactive = true;
  pf::GameObject& root = pf::instantiate(scene, *t, o);
  if (auto* lc = root.getComponent<LevelController>())
    for (const auto* list : {&lc->mapItemJump, &lc->mapItemModule, &lc->mapItemSpeed})
      for (const pf::TemplateRef& r : *list) out.push_back(r.path);
  return out;
}

int run(const ReportOptions& o) {
  pf::log::setConsoleLevel(spdlog::level::err);
  if (!o.assets.empty()) pf::setResourcesRoot(o.assets);
  registerContentComponents();
  const std::vector<std::string> modules = o.modules.empty() ? generatorModules() : o.modules;
  if (modules.empty()) {
    std::fprintf(stderr, "module-report: no modules (no LevelController template?)\n");
    return 2;
  }
  std::vector<ModuleResult> results;
  for (const std::string& m : modules) {
    ModuleResult r{m, {}};
    RunResult straight = runModule(m, o.members, 0.0f, false);
    straight.path = "straight";
    r.runs.push_back(straight);
    for (float x : kLanes) {
      RunResult lane = runModule(m, o.members, x, true);
      char name[32];
      std::snprintf(name, sizeof name, "lane %+.1f", x);
      lane.path = name;
      r.runs.push_back(lane);
    }
    RunResult dodge = runModule(m, o.members, std::nullopt, true);
    dodge.path = "dodge";
    r.runs.push_back(dodge);
    results.push_back(std::move(r));
  }
  int faults = 0;
  for (const ModuleResult& r : results) faults += r.bestOut() == 0 ? 1 : 0;
  if (o.json) {
    for (const ModuleResult& r : results) {
      nlohmann::json line = {{"module", r.module}, {"bestOut", r.bestOut()}, {"crossable", r.bestOut() > 0}};
      for (const RunResult& run : r.runs)
        line["runs"].push_back({{"path", run.path}, {"in", run.in}, {"out", run.out}, {"lost", run.lost}});
      std::printf("%s\n", line.dump().c_str());
    }
  } else {
    std::printf("%-22s %9s %9s  %s\n", "module", "straight", "best", "runs (in>out)");
    for (const ModuleResult& r : results) {
      std::string runs;
      for (const RunResult& run : r.runs) runs += " " + run.path + " " + std::to_string(run.in) + ">" + std::to_string(run.out) + ";";
      std::printf("%-22s %4d>%-4d %9d %s%s\n", r.module.c_str(), r.runs[0].in, r.runs[0].out, r.bestOut(),
                  r.bestOut() == 0 ? "NOBODY CROSSES " : "", runs.c_str());
    }
    std::printf("%zu modules, %d that no run crosses\n", results.size(), faults);
  }
  return faults == 0 ? 0 : 1;
}

}  // namespace

CommandRun addModuleReportCommand(CLI::App& root) {
  auto opt = std::make_shared<ReportOptions>();
  CLI::App* cmd = root.add_subcommand(
      "module-report", "run every track module headless, straight and along simple best paths (designer tool)");
  cmd->add_option("--assets", opt->assets, "assets folder (default: $STAMPEDE_ASSETS or the source tree's assets/)");
  cmd->add_option("--module", opt->modules, "only these modules (repeatable: Modules/Obstacle_14)");
  cmd->add_option("--members", opt->members, "crowd size at each module's entry")->capture_default_str()->check(CLI::Range(1, 200));
  cmd->add_flag("--json", opt->json, "one JSON object per module");
  return [opt] { return run(*opt); };
}

}  // namespace app
