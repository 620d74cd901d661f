#pragma once
// How deeply a JSON text nests, measured on the bytes before parsing. Parsing copes with any
// depth, but copying, printing and walking a document recurse once per level, so readers of
// outside JSON (assets, stored and remote documents) refuse texts deeper than kMaxJsonDepth.
#include <cstddef>
#include <string_view>

namespace pf {

inline constexpr size_t kMaxJsonDepth = 200;

// The deepest nesting of arrays and objects (brackets inside strings do not count). Linear,
// no allocation; malformed text gives some number and is left to the parser to reject.
inline size_t jsonNestingDepth(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace pf
