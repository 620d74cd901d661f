#pragma once
// The designer's module lists as plain records: what the generator draws from and what the
// map-string codes address. Built once when the level controller is created; nothing here
// touches a scene, so the generator can be tested and fuzzed on hand-made catalogs.
#include "game/level/ItemMapModel.h"

#include <vector>

struct LevelCatalog {
  float boxLength = 6.25f;  // the track's length unit, world units

  ItemMapRecord startPieceTemplate;           // plain start piece, also the spacer (code 0)
  std::vector<ItemMapRecord> mapStart;        // hand-made whole tracks; entry i is level i + 1
  std::vector<ItemMapRecord> mapItemJump;     // the generator's building blocks, by kind
  std::vector<ItemMapRecord> mapItemModule;
  std::vector<ItemMapRecord> mapItemSpeed;
  std::vector<ItemMapRecord> mapItemBonus;    // whole bonus-level tracks

  // The building blocks sorted by difficulty class (filled by buildDifficultyLists).
  std::vector<ItemMapRecord> listEndHard1, listEndHard2, listEndHard3, listEndHard4;

  // Writes each building block's position in its own list, makes its kind agree with the list
  // (saved codes are written from the kind and read by the list), and sorts the blocks into the
  // difficulty lists: jump modules first, then obstacle modules, then speed modules.
  void buildDifficultyLists();

  // The module a code addresses, or nullptr for codes outside the table or beyond their list.
  const ItemMapRecord* moduleForCode(int code) const;

  const std::vector<ItemMapRecord>& listOfKind(Map_item_type kind) const;
};

// type * 1000 + idxinList; the start piece (kind 0) is always 0.
int moduleCode(const ItemMapRecord& m);
