/*
 * Turns remote level documents into a list of texts to store, without storing anything. Both
 * public parsers share parseDocument, which walks the members in order, takes the level from the
 * name and leaves the value to a callback. Map strings pass through unchanged, while army objects
 * are rewritten into one fixed layout.
 */
#include "game/level/LevelDocuments.h"

#include "game/level/JsonFields.h"
#include "game/level/NumberFormat.h"

#include <charconv>

namespace {

constexpr std::string_view LEVEL_PREFIX = "level_";
constexpr size_t DOCUMENT_MIN_CHARS = 11;

// The normalised section text for one army member, or false when its fields are wrong.
bool appendSection(std::string& out, const std::string& name, const nlohmann::ordered_json& v, std::string& why) {
  float blood = 0, power = 0, armor = 0;
  int count = 0;
  // Every field is read before anything is appended, so a failed section leaves out as it was.
  if (name == "enemys" && !leveljson::readInt16(v, "count", count, why)) return false;
  if (!leveljson::readFloat(v, "blood", blood, why) || !leveljson::readFloat(v, "power", power, why) ||
      !leveljson::readFloat(v, "armor", armor, why))
    return false;
  // Before the first section out is just "{", one character, and any finished section is longer
  // than 10, so the length tells whether a comma is due.
  if (out.size() > 10) out += ",";
  out += "\"" + name + "\":{";
  if (name == "enemys") out += "\"count\":" + std::to_string(count) + ",";
  out += "\"blood\":" + formatNumberG7(blood) + ",";
  out += "\"power\":" + formatNumberG7(power) + ",";
  out += "\"armor\":" + formatNumberG7(armor);
  out += "}";
  return true;
}

bool normaliseArmy(const nlohmann::ordered_json& level, std::string& out, std::string& why) {
  if (!level.is_object()) {
    why = "value is not an object";
    return false;
  }
  out = "{";
  for (const auto& [name, value] : level.items()) {
    // This test precedes the name filter, so an unknown member can still fail the army: "note": 5
    // stops it, while "note": null or an object is passed over. Absent sections are no error.
    if (!value.is_object() && !value.is_null()) {
      why = "member \"" + name + "\" is not an object";
      return false;
    }
    if (name != "enemys" && name != "boss" && name != "allies") continue;
    if (value.is_null()) {
      why = "member \"" + name + "\" is null";
      return false;
    }
    std::string fieldWhy;
    if (!appendSection(out, name, value, fieldWhy)) {
      why = name + ": " + fieldWhy;
      return false;
    }
  }
  out += "}";
  return true;
}

// Given level_1 good, foo, level_2 bad and level_3 good, the result holds the entry for 1, foo as
// skipped and the reason for level_2; level_3 is not looked at.
template <typename Entry>
LevelDocumentParse parseDocument(std::string_view json, Entry&& entry) {
  LevelDocumentParse out;
  // Text this short gives an empty result without a reason, the same as an empty object.
  if (json.size() < DOCUMENT_MIN_CHARS) return out;
  const auto doc = leveljson::parse(json);
  if (doc.is_discarded() || !doc.is_object()) {
    out.stoppedBecause = "not a JSON object";
    return out;
  }
  for (const auto& [name, value] : doc.items()) {
    const auto level = levelFromMemberName(name);
    if (!level) {
      out.skippedMembers.push_back(name);
      continue;
    }
    std::string text, why;
    if (!entry(value, text, why)) {
      out.stoppedBecause = name + ": " + why;
      break;
    }
    out.entries.push_back({*level, std::move(text)});
  }
  return out;
}

}  // namespace

std::optional<int> levelFromMemberName(std::string_view name) {
  if (name.size() <= LEVEL_PREFIX.size() || name.substr(0, LEVEL_PREFIX.size()) != LEVEL_PREFIX)
    return std::nullopt;
  const std::string_view digits = name.substr(LEVEL_PREFIX.size());
  // from_chars would accept a minus sign, so "level_-3" has to be turned away here.
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  int n = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too large for int is no level either, rather than a wrapped one.
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
  return n;
}

LevelDocumentParse parseLevelMapsDocument(std::string_view json) {
  return parseDocument(json, [](const nlohmann::ordered_json& v, std::string& text, std::string& why) {
    if (!v.is_string()) {
      why = "value is not a string";
      return false;
    }
    text = v.get<std::string>();
    return true;
  });
}

LevelDocumentParse parseArmyDocument(std::string_view json) {
  return parseDocument(json, [](const nlohmann::ordered_json& v, std::string& text, std::string& why) {
    return normaliseArmy(v, text, why);
  });
}
