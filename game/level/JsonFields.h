#pragma once
// Small typed reads from the level documents' JSON, shared by the army and document parsers.
#include "platform/core/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace leveljson {

// A finite number that fits a 32-bit float.
inline bool readFloat(const nlohmann::ordered_json& obj, const char* key, float& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) {
    why = std::string("\"") + key + "\" is missing or not a number";
    return false;
  }
  const float f = static_cast<float>(it->get<double>());
  if (!std::isfinite(f)) {
    why = std::string("\"") + key + "\" is out of range";
    return false;
  }
  out = f;
  return true;
}

// A whole number in the signed 16-bit range.
inline bool readInt16(const nlohmann::ordered_json& obj, const char* key, int& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) {
    why = std::string("\"") + key + "\" is missing or not a number";
    return false;
  }
  const double d = it->get<double>();
  if (!(d >= INT16_MIN && d <= INT16_MAX) || d != std::floor(d)) {
    why = std::string("\"") + key + "\" is not a 16-bit integer";
    return false;
  }
  out = static_cast<int>(d);
  return true;
}

// Parses without exceptions; a discarded value means the text is not JSON, or nests deeper
// than any level document does (kMaxJsonDepth): stored and remote texts are outside data.
inline nlohmann::ordered_json parse(std::string_view text) {
  if (pf::jsonNestingDepth(text) > pf::kMaxJsonDepth) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  return nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace leveljson
