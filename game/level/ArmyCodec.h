#pragma once
// Text forms of a level's army: the army description (designer resources and remote
// configuration) and the saved army (the store's copy of the army being played).
//
//   description: {"enemys":{"count":9,"blood":11,"power":11,"armor":1},
//                 "boss":{"blood":88,"power":88,"armor":1.5},
//                 "allies":{"blood":10,"power":10,"armor":1}}      members applied in text order
//   saved:       {"enemys":[{"typeEnemy":0,"blood":13,"power":13,"armor":1,"originBlood":13},...],
//                 "allies":{"blood":12,"power":12,"armor":2,"originBlood":12}}
//
// Readers are all-or-nothing: a text that is not of these shapes changes nothing and reports
// why, and the caller treats it as absent. Pure functions (no scene, no store) so they can be
// fuzzed on their own.
#include <string>
#include <string_view>
#include <vector>

// One unit of the army (ordinary enemy or boss), or the strength of one crowd member.
struct ArmyUnit {
  int typeEnemy = 0;  // 0 ordinary enemy, 1 boss
  float blood = 0.0f;
  float power = 0.0f;
  float armor = 0.0f;
  float originBlood = 0.0f;  // the blood the unit starts with
  friend bool operator==(const ArmyUnit&, const ArmyUnit&) = default;
};

inline constexpr int ARMY_KIND_ENEMY = 0;
inline constexpr int ARMY_KIND_BOSS = 1;

// Texts this short count as absent.
inline constexpr size_t ARMY_TEXT_MIN_CHARS = 11;

std::string writeSavedArmy(const std::vector<ArmyUnit>& units, const ArmyUnit& allies);

// On success replaces units, sets the allies' blood, power and armor when "allies" is given,
// and returns true. On failure leaves both untouched, sets why and returns false.
bool readSavedArmy(std::string_view text, std::vector<ArmyUnit>& units, ArmyUnit& allies, std::string& why);

// Appends the described units (in member order) to units and applies "allies" when given.
// All-or-nothing as above.
bool readArmyDescription(std::string_view text, std::vector<ArmyUnit>& units, ArmyUnit& allies,
                         std::string& why);
