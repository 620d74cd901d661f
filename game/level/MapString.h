#pragma once
// Module codes and map strings: the text form of a track's module list.
//
// A module is written as kind * 1000 + its position in its list; a track as its codes in track
// order joined by "," ("2003,1005,0,2011,3001"). Codes -999..999 are the start piece, 1000..1999
// jump modules, 2000..2999 obstacle modules, 3000..3999 speed modules; anything else is skipped.
// Parsing is pure (no scene, no store) so it can be fuzzed on its own.
#include "game/level/ItemMapModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which list a code points into. Module_empty2 stands for the start piece.
struct ModuleSlot {
  Map_item_type list = Map_item_type::Module_empty2;
  int index = 0;
  friend bool operator==(const ModuleSlot&, const ModuleSlot&) = default;
};

// The slot a code addresses by the code table, or nullopt for codes outside it. Whether the
// index exists in its list is the caller's check.
std::optional<ModuleSlot> decodeModuleCode(int code);

// Texts this short describe no track (the store's "nothing saved" is the empty string).
inline constexpr size_t MAP_STRING_MIN_CHARS = 11;
// A remote map string longer than this many modules is not a track anyone designed; it is
// refused rather than laying thousands of pieces.
inline constexpr size_t MAP_STRING_MAX_CODES = 256;

struct MapStringParse {
  std::vector<int> codes;  // empty when ignored
  bool ignored = false;    // the text as a whole describes no track
  std::string why;         // for the diagnostic line when ignored for a reason other than length
};

// Splits on ",", reads each piece as a decimal integer (optional sign, surrounding spaces
// allowed). A text of 10 characters or fewer is ignored quietly; a piece that is not an integer
// in the 32-bit range, or too many pieces, makes the whole text ignored with a reason.
MapStringParse parseMapString(std::string_view text);

std::string joinMapString(const std::vector<int>& codes);
