#pragma once
// The army record of the current level: the units waiting at the end (ordinary enemies or one
// boss) and the strength of one crowd member. Loaded from the saved copy, remote configuration
// or a level resource, otherwise generated from the level number; saved for the rest of the
// level. No scene is touched.
#include "game/level/ArmyCodec.h"

#include <functional>
#include <string>
#include <vector>

enum class ArmySource { None, Saved, Config, Resource, Generated };
const char* toString(ArmySource s);

class ArmyBook {
public:
  std::vector<ArmyUnit> ListEnemys;
  ArmyUnit alliesInfo;  // strength of one crowd member (blood, power, armor)
  ArmySource source = ArmySource::None;

  // Text of a level resource ("LevelConfig/Level12"), nullptr when absent. Defaults to the
  // process's resources.
  std::function<const std::string*(const std::string& path)> loadText;

  void LoadArmyIfHasGen(int level);
  void GenEnemy(int level);
  void SaveListInfo4Battle();

  // The player level expected at level (upgrade-level target of the army formulas).
  static int getRequireLvPlayer(int level);
};
