#pragma once
// The remote level documents: the level-maps document ("cf_level_maps") and the army documents
// ("cf_level_army0".."cf_level_army9"). Parsing only: the result is the list of store writes in
// document order, cut short where the document stops being well-formed, and the reason.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LevelDocumentEntry {
  int level = 0;
  std::string text;  // a map string, or a normalised army description
};

struct LevelDocumentParse {
  std::vector<LevelDocumentEntry> entries;  // to store, in order
  std::string stoppedBecause;               // empty when the whole document was used
  std::vector<std::string> skippedMembers;  // member names that are not "level_" + a number
};

// "level_" followed by decimal digits (leading zeros allowed) gives the level; anything else
// is not a level member.
std::optional<int> levelFromMemberName(std::string_view name);

// Members "level_N" with map strings (JSON strings) as values.
LevelDocumentParse parseLevelMapsDocument(std::string_view json);

// Members "level_N" with army descriptions (JSON objects) as values; each becomes the
// normalised description text stored under "cf_army_level_" + N.
LevelDocumentParse parseArmyDocument(std::string_view json);
