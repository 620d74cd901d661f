/*
 * Turns module codes into list slots and map texts into code lists and back. Parsing is all or
 * nothing: one bad piece drops the codes read before it, so a caller never lays half a track.
 * Codes outside the table still parse; they are sorted out later, through decodeModuleCode.
 */
#include "game/level/MapString.h"

#include <charconv>

std::optional<ModuleSlot> decodeModuleCode(int code) {
  if (code <= -1000 || code >= 4000) return std::nullopt;
  if (code < 1000) return ModuleSlot{Map_item_type::Module_empty2, 0};
  // 2011 becomes list 2, index 11. The cast needs the enumerators of Map_item_type to keep the
  // values 1 to 3 for these lists.
  return ModuleSlot{static_cast<Map_item_type>(code / 1000), code % 1000};
}

namespace {

bool parseDecimal(std::string_view piece, int& out) {
  while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
  while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
  // from_chars accepts a leading minus but not a plus.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return false;
  const char* end = piece.data() + piece.size();
  auto res = std::from_chars(piece.data(), end, out);
  // Both tests are needed: "12a" parses but stops before the end, and a number too big for int
  // sets ec.
  return res.ec == std::errc() && res.ptr == end;
}

}  // namespace

MapStringParse parseMapString(std::string_view text) {
  MapStringParse out;
  if (text.size() < MAP_STRING_MIN_CHARS) {
    out.ignored = true;
    return out;
  }
  size_t start = 0;
  size_t pieceNo = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    int code = 0;
    if (!parseDecimal(piece, code)) {
      out.codes.clear();
      out.ignored = true;
      out.why = "piece " + std::to_string(pieceNo) + " '" + std::string(piece.substr(0, 16)) +
                "' is not a decimal integer";
      return out;
    }
    // Tested before the push, so exactly 256 codes pass and the 257th refuses the text.
    if (out.codes.size() == MAP_STRING_MAX_CODES) {
      out.codes.clear();
      out.ignored = true;
      out.why = "more than " + std::to_string(MAP_STRING_MAX_CODES) + " modules";
      return out;
    }
    out.codes.push_back(code);
    ++pieceNo;
    if (comma == std::string_view::npos) break;
    // After a trailing comma start equals the text size; the next piece is then empty and the text
    // is refused.
    start = comma + 1;
  }
  return out;
}

std::string joinMapString(const std::vector<int>& codes) {
  std::string out;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(codes[i]);
  }
  return out;
}
