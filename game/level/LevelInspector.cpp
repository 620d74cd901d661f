#include "game/level/LevelInspector.h"

#include "game/content/ContentComponents.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelController.h"
#include "game/level/NumberFormat.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <fmt/format.h>

using P = PlayerPrefsUtil;
using ojson = nlohmann::ordered_json;

namespace {

// Installs the inspector's store, clock and seed for one build and puts the process's back.
class BuildEnvironment {
public:
  BuildEnvironment(const pf::KeyValueStore& base, uint32_t seed)
      : previousStore_(&pf::store()), previousClock_(&pf::clock()), clock_(static_cast<int64_t>(seed)) {
    work_.copyFrom(base);
    pf::setStore(&work_);
    pf::setClock(&clock_);
    pf::seedSharedRandom(seed);
  }
  ~BuildEnvironment() {
    pf::setStore(previousStore_);
    pf::setClock(previousClock_);
  }
  BuildEnvironment(const BuildEnvironment&) = delete;
  BuildEnvironment& operator=(const BuildEnvironment&) = delete;

private:
  pf::KeyValueStore* previousStore_;
  pf::Clock* previousClock_;
  pf::MemoryStore work_;
  pf::ManualClock clock_;
};

ojson number(float v) {
  // The saved form's rounding, so the JSON agrees with the store and the log.
  return ojson::parse(formatNumberG7(v));
}

void ensureRegistered() {
  static bool done = false;
  if (done) return;
  registerContentComponents(pf::componentRegistry());
  registerLevelComponents(pf::componentRegistry());
  done = true;
}

// One decimal, without a trailing ".0": 9.285714 reads 9.3, 11 reads 11.
std::string shown(const ojson& v) {
  if (!v.is_number()) return v.dump();
  std::string s = fmt::format("{:.1f}", v.get<double>());
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

}  // namespace

uint32_t levelSeed(uint32_t runSeed, int level) {
  // splitmix64's finaliser over (seed, level): every input bit moves about half the output bits.
  uint64_t z = (static_cast<uint64_t>(runSeed) << 32 | static_cast<uint32_t>(level)) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

ojson inspectLevel(const pf::KeyValueStore& base, const LevelInspectOptions& options) {
  ensureRegistered();
  const uint32_t seed =
      options.seed ? *options.seed : static_cast<uint32_t>(static_cast<uint64_t>(pf::SystemClock().nowMs()));
  BuildEnvironment env(base, seed);
  GameRes::Level(options.level);
  if (options.bonus && P::memIdxbonusMap() < -1) P::memIdxbonusMap(-1);

  ojson out;
  out["level"] = options.level;
  out["seed"] = seed;
  pf::Scene scene;
  pf::GameObject* root = pf::instantiate(scene, "LevelController");
  LevelController* lc = root ? root->getComponent<LevelController>() : nullptr;
  if (!lc) {
    out["error"] = "no LevelController template";
    return out;
  }
  scene.frame(1.0f / 60.0f);  // the controller builds the level on its first frame

  out["kind"] = toString(lc->lastKind);
  out["trackSource"] = toString(lc->track.source);
  out["mapString"] = P::MemMapgen();
  out["mapLength"] = number(lc->mapLength);
  out["totalAllyInMap"] = number(lc->totalAllyInMap);
  ojson modules = ojson::array();
  for (const PlacedModule& m : lc->placedModules) {
    ojson o;
    o["code"] = m.code ? ojson(*m.code) : ojson(nullptr);
    o["name"] = m.pathRes;
    o["length"] = number(m.length);
    o["z"] = number(m.z);
    modules.push_back(std::move(o));
  }
  out["modules"] = std::move(modules);
  ojson pickups = ojson::array();
  for (const PlacedPickup& p : lc->placedPickups) pickups.push_back({{"type", p.type}, {"z", number(p.position.z)}});
  out["pickups"] = std::move(pickups);
  const bool bonus = lc->lastKind == LevelKind::Bonus;
  out["armySource"] = bonus ? "none" : toString(lc->army.source);
  const std::string saved = P::memdataenemy();
  ojson army = bonus || saved.empty() ? ojson(nullptr) : ojson::parse(saved, nullptr, false);
  out["army"] = army.is_discarded() ? ojson(nullptr) : army;
  return out;
}

std::string describeLevel(const ojson& l) {
  std::string s = fmt::format("level {}: {} track ({}), seed {}\n", l.value("level", 0), l.value("kind", ""),
                              l.value("trackSource", ""), l.value("seed", 0u));
  if (l.contains("error")) return s + "error: " + l["error"].get<std::string>() + "\n";
  s += fmt::format("map string: {}\n", l["mapString"].get<std::string>().empty() ? "(none saved)"
                                                                                  : l["mapString"].get<std::string>());
  s += fmt::format("track length: {} (neutral characters: {})\n", l["mapLength"].dump(), l["totalAllyInMap"].dump());
  s += "modules:\n";
  for (const auto& m : l["modules"])
    s += fmt::format("  z {:>8}  length {:>6}  code {:>5}  {}\n", m["z"].dump(), m["length"].dump(),
                     m["code"].is_null() ? "-" : m["code"].dump(), m["name"].get<std::string>());
  if (l["pickups"].empty()) s += "pickups: none\n";
  for (const auto& p : l["pickups"]) s += fmt::format("pickup: {} at z {}\n", p["type"].get<std::string>(), p["z"].dump());
  s += fmt::format("army ({}):\n", l["armySource"].get<std::string>());
  const ojson& army = l["army"];
  if (army.is_object()) {
    const auto& units = army["enemys"];
    size_t bosses = 0;
    for (const auto& u : units) bosses += u.value("typeEnemy", 0) == 1 ? 1 : 0;
    s += fmt::format("  {} enemies, {} boss", units.size() - bosses, bosses);
    if (!units.empty())
      s += fmt::format("; first: blood {} power {} armor {}", shown(units[0]["blood"]), shown(units[0]["power"]),
                       shown(units[0]["armor"]));
    s += "\n";
    if (army.contains("allies"))
      s += fmt::format("  allies: blood {} power {} armor {}\n", shown(army["allies"]["blood"]),
                       shown(army["allies"]["power"]), shown(army["allies"]["armor"]));
  } else {
    s += "  none\n";
  }
  return s;
}
