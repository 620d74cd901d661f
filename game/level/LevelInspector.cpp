/*
 * Builds one level with the real LevelController, apart from the game's own state, and reports
 * what came out. inspectLevel works on a copy of the given store with a clock and random sequence
 * set from a seed, runs a single frame and collects the result from the controller and the store
 * into a JSON document. describeLevel turns such a document into readable text. The store, clock
 * and random sequence are process-wide, so nothing else should use them while a build is running.
 */
#include "game/level/LevelInspector.h"

#include "game/content/ContentComponents.h"
#include "game/level/LevelComponents.h"
#include "game/level/JsonFields.h"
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
  // The previous pointers are taken in the initialisers, before the body replaces them. The clock
  // starts at the seed's value, so the time the build sees depends on the seed and not on when it
  // runs.
  BuildEnvironment(const pf::KeyValueStore& base, uint32_t seed)
      : previousStore_(&pf::store()), previousClock_(&pf::clock()), clock_(static_cast<int64_t>(seed)) {
    work_.copyFrom(base);
    pf::setStore(&work_);
    pf::setClock(&clock_);
    pf::seedSharedRandom(seed);
  }
  // The members are destroyed only after this body, so the process never points at a dead store or
  // clock.
  ~BuildEnvironment() {
    pf::setStore(previousStore_);
    pf::setClock(previousClock_);
  }
  // A copy would hold pointers for a second restore and could undo a later installation.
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

// The flag makes repeated inspections register the component types just once.
void ensureRegistered() {
  static bool done = false;
  if (done) return;
  registerContentComponents(pf::componentRegistry());
  registerLevelComponents(pf::componentRegistry());
  done = true;
}

// One decimal, without a trailing ".0": 9.285714 reads 9.3, 11 reads 11.
// Army strengths, to one decimal as numbers on screen are.
std::string oneDecimal(const ojson& v) {
  if (!v.is_number()) return dumpJson(v);
  std::string s = fmt::format("{:.1f}", v.get<double>());
  // Small negatives need the last step: -0.04 formats as "-0.0", is cut to "-0" and shown as "0".
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

}  // namespace

// The run seed fills the upper 32 bits and the level the lower 32, so no two pairs share an input:
// seed 1 with level 2 starts from 0x100000002. The result is 32 bits from the middle of the mixed
// value.
uint32_t levelSeed(uint32_t runSeed, int level) {
  // splitmix64's finaliser over (seed, level): every input bit moves about half the output bits.
  uint64_t z = (static_cast<uint64_t>(runSeed) << 32 | static_cast<uint32_t>(level)) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

ojson inspectLevel(const pf::KeyValueStore& base, const LevelInspectOptions& options) {
  ensureRegistered();
  // Without a given seed the low 32 bits of the current time in milliseconds are used. The seed is
  // written to the document either way, so a run can be repeated.
  const uint32_t seed =
      options.seed ? *options.seed : static_cast<uint32_t>(static_cast<uint64_t>(pf::SystemClock().nowMs()));
  // Must stand before the first write through GameRes or PlayerPrefsUtil, or the level would be
  // set in the process's store. Being declared before the scene, it is also destroyed after it, so
  // the scene is torn down with the private store still installed.
  BuildEnvironment env(base, seed);
  GameRes::Level(options.level);
  // Only a value below -1 is raised; a store already at -1 or above keeps its own.
  if (options.bonus && P::memIdxbonusMap() < -1) P::memIdxbonusMap(-1);

  ojson out;
  out["level"] = GameRes::Level();  // the level built, after the store's bounds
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
  // Read after the frame, so it shows what the build left in the private store.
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
  // A bonus track reports no army, even if the copied store still holds one. Saved text that does
  // not parse comes back discarded and is turned into null below, so it does not spoil the
  // document.
  ojson army = bonus || saved.empty() ? ojson(nullptr) : leveljson::parse(saved);
  out["army"] = army.is_discarded() ? ojson(nullptr) : army;
  return out;
}

namespace {

// The description reads back a document whose army part is the stored text as it was: any
// member may be missing or of another type, so every read here answers rather than throws.
const ojson* member(const ojson& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

std::string shown(const ojson* v) { return v ? dumpJson(*v) : std::string("?"); }
std::string strength(const ojson* v) { return v ? oneDecimal(*v) : std::string("?"); }

// Strings come out without their JSON quotes, other types as JSON, and a missing member as "?".
std::string text(const ojson& o, const char* key) {
  const ojson* v = member(o, key);
  return v && v->is_string() ? v->get<std::string>() : shown(v);
}

}  // namespace

std::string dumpJson(const ojson& doc) {
  // Stored strings may hold any bytes; invalid UTF-8 is shown as U+FFFD instead of throwing.
  return doc.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string describeLevel(const ojson& l) {
  std::string s = fmt::format("level {}: {} track ({}), seed {}\n", shown(member(l, "level")), text(l, "kind"),
                              text(l, "trackSource"), shown(member(l, "seed")));
  // A document from a failed build has only level, seed and error, so the line above shows "?" for
  // kind and source, and the rest is left out.
  if (member(l, "error")) return s + "error: " + text(l, "error") + "\n";
  const std::string map = text(l, "mapString");
  s += fmt::format("map string: {}\n", map.empty() ? "(none saved)" : pf::log::head(map, 2000));
  s += fmt::format("track length: {} (neutral characters: {})\n", shown(member(l, "mapLength")),
                   shown(member(l, "totalAllyInMap")));
  s += "modules:\n";
  if (const ojson* modules = member(l, "modules"); modules && modules->is_array())
    for (const auto& m : *modules) {
      const ojson* code = member(m, "code");
      // Modules without a code, as on hand-made and bonus tracks, show "-".
      s += fmt::format("  z {:>8}  length {:>6}  code {:>5}  {}\n", shown(member(m, "z")), shown(member(m, "length")),
                       !code || code->is_null() ? "-" : shown(code), text(m, "name"));
    }
  const ojson* pickups = member(l, "pickups");
  if (!pickups || !pickups->is_array() || pickups->empty()) s += "pickups: none\n";
  else
    for (const auto& p : *pickups) s += fmt::format("pickup: {} at z {}\n", text(p, "type"), shown(member(p, "z")));
  s += fmt::format("army ({}):\n", text(l, "armySource"));
  const ojson* army = member(l, "army");
  const ojson* units = army ? member(*army, "enemys") : nullptr;
  if (units && units->is_array()) {
    size_t bosses = 0;
    for (const auto& u : *units) {
      const ojson* kind = member(u, "typeEnemy");
      // Compared as a double so that 1 and 1.0 both count. Twelve units with one such entry read
      // as "11 enemies, 1 boss".
      bosses += kind && kind->is_number() && kind->get<double>() == 1.0 ? 1 : 0;
    }
    s += fmt::format("  {} enemies, {} boss", units->size() - bosses, bosses);
    if (!units->empty()) {
      // The first entry stands as a sample of the strengths; it is not checked for being a boss.
      const ojson& first = (*units)[0];
      s += fmt::format("; first: blood {} power {} armor {}", strength(member(first, "blood")),
                       strength(member(first, "power")), strength(member(first, "armor")));
    }
    s += "\n";
  } else {
    // Tells an army object without an enemies array apart from no army at all.
    s += army && army->is_object() ? "  no enemies list\n" : "  none\n";
  }
  // Independent of the enemies list, so allies are still shown when that is missing.
  if (const ojson* allies = army ? member(*army, "allies") : nullptr) {
    if (allies->is_object())
      s += fmt::format("  allies: blood {} power {} armor {}\n", strength(member(*allies, "blood")),
                       strength(member(*allies, "power")), strength(member(*allies, "armor")));
    else
      s += fmt::format("  allies: {} (not an object, ignored)\n", shown(allies));
  }
  return s;
}
