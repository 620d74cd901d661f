/*
 * Runs a level from loading to assembly and stores the per-level documents that later loads can
 * use. awake turns the template references into the catalog, start then builds the first level
 * through TryLevel, and Prepe4Play builds again through the same path. TryLevel chooses between
 * ordinary and bonus content, fills the track and army, and hands over to InstantiateMap. Win,
 * loss and bonus results are passed on to LevelOutcomes with the track.
 */
#include "game/level/LevelController.h"

#include "crowd/BaseEnemyObj.h"
#include "game/GameMaster.h"
#include "game/level/LevelDocuments.h"
#include "game/level/LevelOutcomes.h"
#include "game/level/ModuleRecords.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Instance.h"
#include "platform/store/KeyValueStore.h"
#include "platform/template/ComponentRegistry.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

using P = PlayerPrefsUtil;

const char* toString(LevelKind k) {
  switch (k) {
    case LevelKind::None: return "none";
    case LevelKind::HandMade: return "handmade";
    case LevelKind::Generated: return "generated";
    case LevelKind::Bonus: return "bonus";
  }
  return "none";
}

namespace {

ItemMapRecord recordOf(pf::Resources& res, const pf::TemplateRef& ref, const char* list, size_t index) {
  // Preset with the reason for an unresolved reference; readModuleRecord gets its address to
  // report its own.
  std::string problem = ref.path.empty() ? "not set" : "template not loaded";
  if (ref.resolved)
    if (auto r = readModuleRecord(*ref.resolved, res, pf::componentRegistry(), &problem)) return *r;
  // Keep the slot so later entries keep their codes; the validator reports the data error.
  pf::log::error("checkplay: {}[{}] '{}': {}", list, index, ref.path, problem);
  // Default values apart from the path: length 0, so it takes no room on the track, and difficulty
  // 1, so a building block lands in listEndHard1.
  ItemMapRecord placeholder;
  placeholder.pathRes = ref.path;
  return placeholder;
}

std::vector<ItemMapRecord> recordsOf(pf::Resources& res, const std::vector<pf::TemplateRef>& refs, const char* list) {
  std::vector<ItemMapRecord> out;
  out.reserve(refs.size());
  for (size_t i = 0; i < refs.size(); ++i) out.push_back(recordOf(res, refs[i], list, i));
  return out;
}

}  // namespace

void LevelController::buildCatalog() { buildCatalog(pf::resources()); }

void LevelController::buildCatalog(pf::Resources& res) {
  // Starts from an empty catalog so nothing of an earlier build remains.
  catalog = LevelCatalog{};
  catalog.boxLength = boxLength;
  catalog.startPieceTemplate = recordOf(res, startPieceTemplate, "startPieceTemplate", 0);
  catalog.mapStart = recordsOf(res, mapStart, "mapStart");
  catalog.mapItemJump = recordsOf(res, mapItemJump, "mapItemJump");
  catalog.mapItemModule = recordsOf(res, mapItemModule, "mapItemModule");
  catalog.mapItemSpeed = recordsOf(res, mapItemSpeed, "mapItemSpeed");
  catalog.mapItemBonus = recordsOf(res, mapItemBonus, "mapItemBonus");
  // Needs the three building-block lists filled. The testing modules are read separately and are
  // not renumbered, so they keep the kind and index from their templates.
  catalog.buildDifficultyLists();
  testingRecords = recordsOf(res, testingModules, "testingModules");
}

// The catalog has to exist before start, which lays a track from it.
void LevelController::awake() {
  pf::claimInstance(Instance, this);
  buildCatalog();
  track.idxCastleCurr = P::memCastleCurr();
}

void LevelController::start() {
  if (testing) {
    // Testing lays the listed modules as they are and skips TryLevel, so no saved track is loaded.
    track.listCurr = testingRecords;
    GenCastle();
    GenEnemy(2);
    InstantiateMap();
  } else {
    TryLevel(GameRes::Level(), true);
  }
  if (GameMaster::Instance) GameMaster::Instance->setCameraWaitPlay();
}

void LevelController::onDestroy() { pf::releaseInstance(Instance, this); }

// Copies the crowd member's strength to the BaseEnemyObj on this object, if there is one. It is a
// copy, so it has to run again after alliesInfo changes.
void LevelController::mirrorAllies() {
  if (auto* record = gameObject().getComponent<BaseEnemyObj>()) {
    record->blood = army.alliesInfo.blood;
    record->power = army.alliesInfo.power;
    record->armor = army.alliesInfo.armor;
  }
}

void LevelController::TryLevel(int level, bool isStart) {
  P::Transaction tx;  // the level's saved track, castle and army belong together
  // With statusTestLevel 1 the test level is forced only on the call from start; with any higher
  // value, on each call. Zero or less, or a levelTest below 1, turns it off.
  if (statusTestLevel > 0 && (statusTestLevel != 1 || isStart) && levelTest > 0) {
    GameRes::Level(levelTest);
    // The stored track, army, castle and boss values belong to the level played before and would
    // otherwise carry over to the test level. The bonus index -2 selects the ordinary branch
    // below.
    P::MemMapgen("");
    P::memdataenemy("");
    P::memIdxbonusMap(-2);
    P::IsSecondPlay(0);
    P::memCastleCurr(-1);
    track.idxCastleCurr = -1;
    P::memGunBoss(-1);
    level = levelTest;
  }
  if (level < 1) {
    pf::log::warn("checkplay: level {} is not a level number, building level 1", level);
    level = 1;
  }
  levelBuilt = level;
  if (P::memIdxbonusMap() < -1) {
    // A track already in memory is kept, so playing again gives the same modules. The army is
    // loaded on each call.
    if (track.listCurr.empty()) LoadMapifHasGen(level);
    LoadArmyIfHasGen(level);
  } else {
    GenBonusMap();
  }
  // Stays inside the transaction because assembly also stores values, such as the path type and
  // the pickup count.
  InstantiateMap();
}

void LevelController::Prepe4Play() { TryLevel(GameRes::Level(), false); }

void LevelController::parLevelMaps(const std::string& jsonString) {
  const LevelDocumentParse doc = parseLevelMapsDocument(jsonString);
  P::Transaction tx;  // one commit for the document, not one per level
  // Each level gets its own key, such as cf_map_level_12. Levels read before the parser stopped
  // are still stored; the reason for stopping is only logged afterwards.
  for (const auto& e : doc.entries)
    if (!pf::store().setString("cf_map_level_" + std::to_string(e.level), e.text)) {
      pf::log::info("checkplay: level maps: level {} not stored, stopping", e.level);
      return;
    }
  // Member names come from outside data, so they are cut to 64 characters to keep log lines short.
  for (const auto& name : doc.skippedMembers)
    pf::log::info("checkplay: level maps: ignored member '{}'", name.substr(0, 64));
  if (!doc.stoppedBecause.empty())
    pf::log::info("checkplay: level maps: stopped after {} levels: {}", doc.entries.size(), doc.stoppedBecause);
}

// Works like parLevelMaps, with the army parser and its own key prefix, so a level's map and army
// can be replaced independently.
void LevelController::parInfoArmy(const std::string& jsonString) {
  const LevelDocumentParse doc = parseArmyDocument(jsonString);
  P::Transaction tx;
  for (const auto& e : doc.entries)
    if (!pf::store().setString("cf_army_level_" + std::to_string(e.level), e.text)) {
      pf::log::info("checkplay: level army: level {} not stored, stopping", e.level);
      return;
    }
  for (const auto& name : doc.skippedMembers)
    pf::log::info("checkplay: level army: ignored member '{}'", name.substr(0, 64));
  if (!doc.stoppedBecause.empty())
    pf::log::info("checkplay: level army: stopped after {} levels: {}", doc.entries.size(), doc.stoppedBecause);
}

void LevelController::OnWinning() { LevelOutcomes::OnWinning(track); }

void LevelController::OnFightingLose() { LevelOutcomes::OnFightingLose(track); }

void LevelController::FinishBonus() { LevelOutcomes::FinishBonus(track, hooks.logEvent); }
