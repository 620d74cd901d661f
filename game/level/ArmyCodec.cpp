/*
 * Turns an army into JSON text and back. Both readers parse the text, check each member through
 * the leveljson helpers and collect the results in local variables, touching the caller's army
 * only after the last check has passed. The saved form lists every unit separately, while the
 * description gives one strength per kind and a count that is expanded here.
 */
#include "game/level/ArmyCodec.h"

#include "game/level/JsonFields.h"
#include "game/level/NumberFormat.h"

using leveljson::readFloat;
using leveljson::readInt16;

namespace {

// Appended piece by piece: a level saves hundreds of units, and every joined temporary was a
// heap string.
void appendUnit(std::string& out, const ArmyUnit& u) {
  out += "{\"typeEnemy\":";
  out += std::to_string(u.typeEnemy);
  out += ",\"blood\":";
  out += formatNumberG7(u.blood);
  out += ",\"power\":";
  out += formatNumberG7(u.power);
  out += ",\"armor\":";
  out += formatNumberG7(u.armor);
  out += ",\"originBlood\":";
  out += formatNumberG7(u.originBlood);
  out += "}";
}

// blood, power and armor of a strength object.
bool readStrength(const nlohmann::ordered_json& obj, ArmyUnit& out, std::string& why) {
  // Stops at the first bad field, so why names that one. Fields read before it are already written
  // to out, which is why the callers pass a local unit.
  return readFloat(obj, "blood", out.blood, why) && readFloat(obj, "power", out.power, why) &&
         readFloat(obj, "armor", out.armor, why);
}

void setAllies(ArmyUnit& allies, const ArmyUnit& from) {
  allies.blood = from.blood;
  allies.power = from.power;
  allies.armor = from.armor;
  // A crowd member starts at full blood.
  allies.originBlood = from.blood;
}

}  // namespace

std::string writeSavedArmy(const std::vector<ArmyUnit>& units, const ArmyUnit& allies) {
  std::string out = "{\"enemys\":[";
  // A size estimate to limit regrowth, not a limit: 9 units reserve 96 * 9 + 128 = 992 characters.
  out.reserve(96 * units.size() + 128);
  for (size_t i = 0; i < units.size(); ++i) {
    if (i) out += ",";
    appendUnit(out, units[i]);
  }
  out += "],\"allies\":{";
  out += "\"blood\":" + formatNumberG7(allies.blood) + ",";
  out += "\"power\":" + formatNumberG7(allies.power) + ",";
  out += "\"armor\":" + formatNumberG7(allies.armor) + ",";
  // Written for the crowd member too, but readSavedArmy does not read it back: setAllies takes
  // originBlood from blood.
  out += "\"originBlood\":" + formatNumberG7(allies.originBlood);
  out += "}}";
  return out;
}

bool readSavedArmy(std::string_view text, std::vector<ArmyUnit>& units, ArmyUnit& allies, std::string& why) {
  const auto doc = leveljson::parse(text);
  if (doc.is_discarded() || !doc.is_object()) {
    why = "not a JSON object";
    return false;
  }
  auto list = doc.find("enemys");
  if (list == doc.end() || !list->is_array()) {
    why = "\"enemys\" is missing or not a list";
    return false;
  }
  std::vector<ArmyUnit> read;
  read.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& u = (*list)[i];
    ArmyUnit unit;
    std::string fieldWhy;
    if (!u.is_object() || !readInt16(u, "typeEnemy", unit.typeEnemy, fieldWhy) || !readStrength(u, unit, fieldWhy)) {
      // fieldWhy is still empty when the entry is not an object, so that case needs its own text.
      why = "unit " + std::to_string(i) + ": " + (u.is_object() ? fieldWhy : "not an object");
      return false;
    }
    // An absent originBlood falls back to the current blood, but one that is present and malformed
    // rejects the whole text. A unit saved with blood 7 and originBlood 13 keeps both values.
    unit.originBlood = unit.blood;
    if (u.contains("originBlood") && !readFloat(u, "originBlood", unit.originBlood, fieldWhy)) {
      why = "unit " + std::to_string(i) + ": " + fieldWhy;
      return false;
    }
    read.push_back(unit);
  }
  ArmyUnit alliesRead;
  bool hasAllies = false;
  // If "allies" is missing or is not an object, the caller's allies stay as they are; an object
  // with a bad field fails the read.
  if (auto a = doc.find("allies"); a != doc.end() && a->is_object()) {
    std::string fieldWhy;
    if (!readStrength(*a, alliesRead, fieldWhy)) {
      why = "allies: " + fieldWhy;
      return false;
    }
    hasAllies = true;
  }
  units = std::move(read);
  if (hasAllies) setAllies(allies, alliesRead);
  return true;
}

bool readArmyDescription(std::string_view text, std::vector<ArmyUnit>& units, ArmyUnit& allies,
                         std::string& why) {
  const auto doc = leveljson::parse(text);
  if (doc.is_discarded() || !doc.is_object()) {
    why = "not a JSON object";
    return false;
  }
  std::vector<ArmyUnit> added;
  ArmyUnit alliesRead;
  bool hasAllies = false;
  // The ordered JSON type keeps members in text order, so a "boss" written before "enemys" comes
  // first in the list.
  for (const auto& [name, value] : doc.items()) {
    const bool known = name == "enemys" || name == "boss" || name == "allies";
    // Unknown members are skipped before the object check, so they may hold a value of any type.
    if (!known) continue;
    if (!value.is_object()) {
      why = "\"" + name + "\" is not an object";
      return false;
    }
    std::string fieldWhy;
    ArmyUnit unit;
    if (!readStrength(value, unit, fieldWhy)) {
      why = name + ": " + fieldWhy;
      return false;
    }
    unit.originBlood = unit.blood;
    if (name == "enemys") {
      int count = 0;
      if (!readInt16(value, "count", count, fieldWhy)) {
        why = name + ": " + fieldWhy;
        return false;
      }
      unit.typeEnemy = ARMY_KIND_ENEMY;
      // A count of zero or less adds no units, and the 16-bit read caps it at 32767.
      for (int i = 0; i < count; ++i) added.push_back(unit);
    } else if (name == "boss") {
      unit.typeEnemy = ARMY_KIND_BOSS;
      added.push_back(unit);
    } else {
      alliesRead = unit;
      hasAllies = true;
    }
  }
  // Units already in the list stay in front. A count of 9 plus a boss adds ten entries, in one
  // step after every member has been read.
  units.insert(units.end(), added.begin(), added.end());
  if (hasAllies) setAllies(allies, alliesRead);
  return true;
}
