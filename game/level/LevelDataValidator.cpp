/*
 * Checks the designer's level data in two layers. validateLevelData loads the controller template
 * into a scene of its own, checks each reference it names, builds the catalog from the component
 * and passes it on. checkLevelCatalog needs only a catalog and does the arithmetic on end classes,
 * lengths and pools. Findings go into one LevelDataReport and the checks carry on after an error,
 * so one run shows as many problems as it can; only a missing template or component ends it early.
 * Errors turn ok() false, warnings do not.
 */
#include "game/level/LevelDataValidator.h"

#include "game/level/ArmyCodec.h"
#include "game/level/LevelController.h"
#include "game/level/ModuleRecords.h"
#include "game/level/TrackGenerator.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

#include <fmt/format.h>

#include <cmath>

#include <algorithm>
#include <numeric>

namespace {

using List = std::vector<ItemMapRecord>;

bool anyOf(const List& l, auto pred) { return std::any_of(l.begin(), l.end(), pred); }
bool early(const ItemMapRecord& m) { return m.isUse4StartLevel; }

// The generator's pool for early (below 16) or late levels: jump and obstacle modules of class 3
// or less.
List pool(const LevelCatalog& c, bool earlyLevels) {
  List out;
  for (const List* l : {&c.mapItemJump, &c.mapItemModule})
    for (const auto& m : *l)
      if (m.hardlevel <= 3 && (!earlyLevels || m.isUse4StartLevel)) out.push_back(m);
  return out;
}

// Whether every end module of the range leaves a pool that reaches the module count and the
// minimum length (the end module itself may be in the pool and is left out).
void checkPool(const LevelCatalog& c, bool earlyLevels, int maxModules, int level, const std::string& where,
               LevelDataReport& r) {
  const List p = pool(c, earlyLevels);
  const char* range = earlyLevels ? "levels below 16" : "levels from 16";
  // maxModules counts the end module, yet the pool itself must hold that many. With 4, three are
  // drawn besides the end, and the end may be one of the pool's own modules, so 3 + 1 are needed.
  if (static_cast<int>(p.size()) < maxModules) {
    r.errors.push_back(fmt::format("{}: {} draw up to {} modules besides the end, the pool has {}", where, range,
                                   maxModules - 1, p.size()));
    // One error per range is enough: the length sum below supposes a pool that can fill the track.
    return;
  }
  // shortestEnd starts huge, so with no end modules at all the length test passes;
  // checkLevelCatalog reports the empty classes itself.
  float total = 0.0f, longest = 0.0f, shortestEnd = 1e30f;
  for (const auto& m : p) {
    total += m.length;
    longest = std::max(longest, m.length);
  }
  // All four classes are searched whatever the range, which gives the shortest end there is and so
  // the strictest form of the test.
  for (const List* l : {&c.listEndHard1, &c.listEndHard2, &c.listEndHard3, &c.listEndHard4})
    for (const auto& m : *l) shortestEnd = std::min(shortestEnd, m.length);
  const float need = static_cast<float>(TrackGenerator::minTrackUnits(level)) * c.boxLength;
  // Worst case: the longest pool module is taken as the end and so lost to the draw, and the end
  // adds only the shortest length. Pool lengths 10, 20 and 30 with a shortest end of 5 give 60 -
  // 30 + 5 = 35 units, which must reach need.
  if (total - longest + shortestEnd < need)
    r.errors.push_back(fmt::format("{}: {}: the whole pool ({} units) cannot reach the minimum length {}", where,
                                   range, total - longest + shortestEnd, need));
}

}  // namespace

void checkLevelCatalog(const LevelCatalog& c, const std::string& where, LevelDataReport& r) {
  auto error = [&](std::string m) { r.errors.push_back(where + ": " + m); };
  auto warn = [&](std::string m) { r.warnings.push_back(where + ": " + m); };
  // A stricter condition than the plain early test on class 1: if the only early modules there are
  // speed modules, the first error stays silent and the second one is raised. An empty class 1
  // raises both.
  const bool notSpeed = anyOf(c.listEndHard1, [](auto& m) { return early(m) && m.type != Map_item_type::Speed; });

  if (!anyOf(c.listEndHard1, early)) error("class 1 has no isUse4StartLevel module: levels below 16 have no end module");
  if (!notSpeed) error("class 1 has no isUse4StartLevel module that is not a speed module: early replays have no end module");
  // Guarded by empty() because an empty class 2 gets its own error further down; without the guard
  // it would be reported twice.
  if (!c.listEndHard2.empty() && !anyOf(c.listEndHard2, early))
    error("class 2 has no isUse4StartLevel module: levels 11 to 15 can draw class 2 for their end");
  if (!anyOf(c.listEndHard3, early))
    error("class 3 has no isUse4StartLevel module: levels 11 to 15 end on class 3 when the counter comes up");
  if (c.listEndHard3.empty()) error("class 3 is empty: levels 16 to 20 draw hard endings from it");
  if (c.listEndHard4.empty()) error("class 4 is empty: levels from 21 draw hard endings from it");
  if (c.listEndHard2.empty()) error("class 2 is empty: replays above level 30 end on class 2");
  if (c.mapItemBonus.size() < 2) error(fmt::format("mapItemBonus has {} tracks, at least 2 are needed", c.mapItemBonus.size()));
  if (c.mapItemSpeed.empty()) warn("mapItemSpeed is empty: no track gets a speed pad");
  if (c.mapStart.empty()) warn("mapStart is empty: no level is hand-made");
  // Track lengths are counted in boxes: a box of no length divides every track by zero.
  if (!(c.boxLength > 0.0f) || !std::isfinite(c.boxLength))
    error(fmt::format("boxLength is {}, it must be a positive length", c.boxLength));
  // Compared with a small tolerance since both sides are floats. A boxLength of 6.25 expects a
  // start piece of 12.5.
  if (std::abs(c.startPieceTemplate.length - 2.0f * c.boxLength) > 1e-3f)
    warn(fmt::format("startPieceTemplate is {} long, start pieces are laid every {}", c.startPieceTemplate.length,
                     2.0f * c.boxLength));
  // The negated comparison also catches NaN, which a test for length <= 0 would let through.
  for (const List* l : {&c.mapItemJump, &c.mapItemModule, &c.mapItemSpeed, &c.mapStart, &c.mapItemBonus})
    for (const auto& m : *l)
      if (!(m.length > 0.0f)) error(fmt::format("'{}' has no length", m.pathRes));
  // Each range is tested at one level: early pools for 3 draws besides the end at level 15, late
  // pools for 6 at level 41. These numbers are literals here, so a change to the generator's
  // module counts has to be repeated in these calls.
  checkPool(c, /*earlyLevels=*/true, 4, 15, where, r);
  checkPool(c, /*earlyLevels=*/false, 7, 41, where, r);
}

LevelDataReport validateLevelData(const std::filesystem::path& assetsRoot, pf::ComponentRegistry& registry) {
  LevelDataReport r;
  pf::Resources res(assetsRoot);
  const char* path = "LevelController";
  const pf::Template* t = res.loadTemplate(path);
  if (!t) {
    r.errors.push_back(fmt::format("{}.json: the level controller template is missing or unreadable", path));
    return r;
  }
  pf::Scene scene;
  pf::InstantiateOptions opt;
  // The instance only serves to read the template's fields: it is inactive and no frame is run, so
  // no level gets built. The resources and registry are the caller's choice rather than the
  // process's.
  opt.inactive = true;
  opt.resources = &res;
  opt.registry = &registry;
  pf::GameObject& root = pf::instantiate(scene, *t, opt);
  auto* lc = root.getComponent<LevelController>();
  if (!lc) {
    r.errors.push_back(fmt::format("{}.json: no LevelController component on the root", path));
    return r;
  }
  const std::string where = std::string(path) + ".json";
  auto checkRefs = [&](const std::vector<pf::TemplateRef>& refs, const char* list) {
    for (size_t i = 0; i < refs.size(); ++i) {
      // The default text stands when the reference never resolved. Otherwise readModuleRecord is
      // given the same string for its own reason. The resolved test must come first, as the
      // pointer is dereferenced right after it.
      std::string problem = "template not found";
      if (!refs[i].resolved || !readModuleRecord(*refs[i].resolved, res, registry, &problem))
        r.errors.push_back(fmt::format("{}: {}[{}] '{}': {}", where, list, i, refs[i].path, problem));
    }
  };
  // Wrapped in a one-element list to share the check, so a problem is reported as
  // startPieceTemplate[0].
  checkRefs({lc->startPieceTemplate}, "startPieceTemplate");
  checkRefs(lc->mapStart, "mapStart");
  checkRefs(lc->mapItemJump, "mapItemJump");
  checkRefs(lc->mapItemModule, "mapItemModule");
  checkRefs(lc->mapItemSpeed, "mapItemSpeed");
  checkRefs(lc->mapItemBonus, "mapItemBonus");
  // These three only have to resolve; they are not read as module records.
  for (auto [ref, name] : {std::pair{&lc->mapItemFinalBonus, "mapItemFinalBonus"},
                           std::pair{&lc->keyItemTemplate, "keyItemTemplate"},
                           std::pair{&lc->giftItemTemplate, "giftItemTemplate"}})
    if (!ref->resolved) r.errors.push_back(fmt::format("{}: {} '{}' is not a template", where, name, ref->path));
  if (!res.exists("BattleEndGame", ".json")) r.errors.push_back("BattleEndGame.json: the end-battle area is missing");

  // Runs even when references failed above, so catalog errors can follow from a reference error
  // already in the report. It has to precede checkLevelCatalog, which reads the records it makes.
  lc->buildCatalog(res);
  checkLevelCatalog(lc->catalog, where, r);

  for (const std::string& p : res.list("LevelConfig", ".txt")) {
    const std::string* text = res.loadText(p);
    std::vector<ArmyUnit> units;
    ArmyUnit allies;
    std::string why = "unreadable";
    // The order matters: the null test guards the size, and the size test keeps short texts from
    // the reader. The reader replaces why only if it is reached, so a file that could not be
    // loaded is still reported as unreadable. The parsed units and allies are thrown away.
    if (!text || text->size() < ARMY_TEXT_MIN_CHARS || !readArmyDescription(*text, units, allies, why))
      r.errors.push_back(fmt::format("{}.txt: not an army description ({})", p, text && text->size() < ARMY_TEXT_MIN_CHARS ? "too short" : why));
  }
  return r;
}
