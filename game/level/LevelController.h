#pragma once
// LevelController: decides, lays and books the current level. One per game scene, reached
// through Instance.
//
// On creation it turns the designer's module lists into records and difficulty lists; on its
// first frame it builds the current level: the module list (restored, hand-made, configured or
// generated: TrackGenerator), the army record (ArmyBook), then the track itself (InstantiateMap:
// start pieces, modules end to end along +z, at most one key and one gift, the end area). The
// outcome calls of the end battle and the final bonus move the bookkeeping on (LevelOutcomes).
#include "game/level/ArmyBook.h"
#include "game/level/LevelCatalog.h"
#include "game/level/TrackGenerator.h"
#include "platform/scene/Component.h"
#include "platform/template/TemplateRef.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf {
struct Template;
class Resources;
}

// What the last InstantiateMap laid, for tools and tests.
struct PlacedModule {
  std::optional<int> code;  // map-string code; none for hand-made and bonus tracks
  std::string pathRes;
  float length = 0.0f;
  float z = 0.0f;  // world position of the module's centre along the track
};
struct PlacedPickup {
  std::string type;  // "key" or "gift"
  glm::vec3 position{0.0f};
};

enum class LevelKind { None, HandMade, Generated, Bonus };
const char* toString(LevelKind k);

class LevelController : public pf::Component {
public:
  static inline LevelController* Instance = nullptr;

  // Services this controller reports to, installed by the systems that own them. Each is
  // optional; unset ones are skipped.
  struct Hooks {
    // Neutral characters on a freshly laid piece of track. Unset: its active AllyStatus
    // components.
    std::function<int(pf::GameObject& piece)> countNeutralAllies;
    // The scenery stretches to the track (EnviromentController.DisplayEnvironment).
    std::function<void(float mapLength)> displayEnvironment;
    // Analytics events ("level_012_bonus_win").
    std::function<void(const std::string& name)> logEvent;
  };
  static inline Hooks hooks;

  // Designer settings (template fields).
  bool testing = false;                         // build testingModules instead of a level
  std::vector<pf::TemplateRef> testingModules;
  int statusTestLevel = 0;                      // 0 off, 1 force levelTest at start, 2+ on every build
  int levelTest = 0;
  pf::TemplateRef startPieceTemplate;
  std::vector<pf::TemplateRef> mapStart;        // hand-made whole tracks, entry i is level i + 1
  std::vector<pf::TemplateRef> mapItemJump, mapItemModule, mapItemSpeed;
  std::vector<pf::TemplateRef> mapItemBonus;    // whole bonus tracks, at least 2
  pf::TemplateRef mapItemFinalBonus;            // the final-bonus area behind a bonus track
  pf::TemplateRef keyItemTemplate, giftItemTemplate;
  float boxLength = 6.25f;

  // The records and what the generator and the army book hold.
  LevelCatalog catalog;
  TrackGenerator track{catalog};
  ArmyBook army;  // ListEnemys and alliesInfo; a BaseEnemyObj on this object mirrors alliesInfo
  std::vector<ItemMapRecord> testingRecords;

  // The laid track, read by the game flow, the scenery and the end battle.
  float mapLength = 0.0f;        // world units, start area to the run-out behind the last module
  float totalAllyInMap = 0.0f;   // neutral characters placed on the track
  glm::vec3 tempoForwardDirection{0.0f, 0.0f, 1.0f};
  float tempoDirectionAngle = 0.0f;
  std::map<std::string, const pf::Template*, std::less<>> dicMaps;  // loaded templates by path
  LevelKind lastKind = LevelKind::None;
  int levelBuilt = 0;  // the level number the last track was built for (0: none yet)
  std::vector<PlacedModule> placedModules;
  std::vector<PlacedPickup> placedPickups;

  // Spec-named entry points.
  void TryLevel(int level, bool isStart);
  void Prepe4Play();
  void InstantiateMap();
  pf::GameObject* InstantiateItemMap(const std::string& pathRes, glm::vec3 position, glm::quat rotation,
                                     pf::GameObject* parent);

  void LoadMapifHasGen(int level) { track.LoadMapifHasGen(level); }
  void GenStartLevel(int level) { track.GenStartLevel(level); }
  void GenSecondLevel(int level) { track.GenSecondLevel(level); }
  void GenBonusMap() { track.GenBonusMap(); }
  void GenCastle() { track.GenCastle(); }
  void addMappFromString(const std::string& mapdata) { track.addMappFromString(mapdata); }
  void SaveListCurr() { track.SaveListCurr(); }
  void LoadArmyIfHasGen(int level) {
    army.LoadArmyIfHasGen(level);
    mirrorAllies();
  }
  void GenEnemy(int level) {
    army.GenEnemy(level);
    mirrorAllies();
  }
  void SaveListInfo4Battle() { army.SaveListInfo4Battle(); }
  static int getRequireLvPlayer(int level) { return ArmyBook::getRequireLvPlayer(level); }

  // Remote level documents, copied into the store (called by the remote configuration).
  static void parLevelMaps(const std::string& jsonString);
  static void parInfoArmy(const std::string& jsonString);

  // Level outcomes.
  void OnWinning();
  void OnFightingLose();
  void FinishBonus();

  std::vector<ItemMapRecord>& listCurr() { return track.listCurr; }
  std::vector<ArmyUnit>& ListEnemys() { return army.ListEnemys; }
  ArmyUnit& alliesInfo() { return army.alliesInfo; }
  int& idxCastleCurr() { return track.idxCastleCurr; }

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Builds the records of the designer lists from the templates they name (done on creation
  // with the process's resources; tools pass the resources they loaded the templates with).
  void buildCatalog();
  void buildCatalog(pf::Resources& resources);

private:
  bool isGeneratedTrack() const;
  void mirrorAllies();
  pf::GameObject* placePickup(const pf::TemplateRef& tmpl, glm::vec3 at, const char* type);
};
