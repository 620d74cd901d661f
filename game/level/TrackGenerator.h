#pragma once
// Chooses the current level's module list (listCurr): restores the saved track, takes a
// hand-made or configured one, or generates one with the constrained random recipe (end module
// drawn with pity counters, module count by level, optional speed pad, spacers, minimum length).
// Generated tracks are saved at once so a reload replays them.
//
// Every generating operation draws from its own generator seeded with the low 32 bits of the
// wall clock in milliseconds (pf::clock()), so the same clock and store give the same track.
// State lives in the store (PlayerPrefsUtil) and in listCurr; no scene is touched.
#include "game/level/ItemMapModel.h"
#include "game/level/LevelCatalog.h"
#include "platform/core/Random.h"

#include <optional>
#include <string>
#include <vector>

// Where the current listCurr came from, for tools and logs.
enum class TrackSource { None, HandMade, Saved, Config, Generated, Bonus };
const char* toString(TrackSource s);

class TrackGenerator {
public:
  explicit TrackGenerator(const LevelCatalog& catalog) : catalog_(&catalog) {}

  std::vector<ItemMapRecord> listCurr;  // the current level's modules, in track order
  int idxCastleCurr = -1;               // no level sets a castle; kept for the saved state
  TrackSource source = TrackSource::None;

  const LevelCatalog& catalog() const { return *catalog_; }

  // Text forms (map string, store key "mem_map_genlv").
  void addMappFromString(const std::string& mapdata);
  void SaveListCurr();

  void LoadMapifHasGen(int level);
  void GenStartLevel(int level);
  void GenSecondLevel(int level);
  // nullopt when no module of the drawn class qualifies (a designer-data error).
  std::optional<ItemMapRecord> genItemMapEnd4StartLevel(bool isGenStart, int level);
  int GetNumitemMap(int level);
  void GenListMapCurr(int level, int numitemmap, const ItemMapRecord& itemend, bool hasSpeed);
  void GenBonusMap();
  void GenCastle();

  // Minimum generated track length in boxLength units.
  static int minTrackUnits(int level);
  // The speed-pad threshold: the pad is placed when draw(100) is below it.
  static float speedPadThreshold(int level, bool secondPlay);

private:
  // A fresh generator for one operation.
  static pf::Rng operationRng();
  // Pity draw of a hard end module (class 3 or 4). Returns the class-hard module, or a module
  // from the easier classes on a miss.
  ItemMapRecord pityEnd(pf::Rng& rng, bool class4);
  // A module when the data leaves a draw impossible; logged.
  ItemMapRecord fallbackEnd(pf::Rng& rng, const char* why);

  const LevelCatalog* catalog_;
};
