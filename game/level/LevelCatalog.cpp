/*
 * Numbers the building blocks, sorts copies of them by difficulty, and translates between a block
 * and its code. moduleCode and moduleForCode are inverses only after buildDifficultyLists has run,
 * because the code is made from the kind and index written there. Both rely on list order, so
 * moving an entry changes which module a saved code means.
 */
#include "game/level/LevelCatalog.h"

#include "game/level/MapString.h"
#include "platform/core/Log.h"

namespace {

void prepareList(std::vector<ItemMapRecord>& list, Map_item_type kind, const char* name) {
  for (size_t i = 0; i < list.size(); ++i) {
    ItemMapRecord& m = list[i];
    m.idxinList = static_cast<int>(i);
    if (m.type != kind) {
      // A wrong kind would save this module under another list's code and restore a
      // different module; the list decides.
      pf::log::warn("checkplay: {}[{}] '{}' has kind {}, used as kind {}", name, i, m.pathRes,
                    static_cast<int>(m.type), static_cast<int>(kind));
      m.type = kind;
    }
  }
}

}  // namespace

// The lists are prepared first because the difficulty lists hold copies, which must already carry
// the final kind and index. Clearing them lets a second call rebuild without duplicates.
void LevelCatalog::buildDifficultyLists() {
  startPieceTemplate.type = Map_item_type::Module_empty2;
  startPieceTemplate.idxinList = 0;
  prepareList(mapItemJump, Map_item_type::Jumping, "mapItemJump");
  prepareList(mapItemModule, Map_item_type::Module, "mapItemModule");
  prepareList(mapItemSpeed, Map_item_type::Speed, "mapItemSpeed");
  listEndHard1.clear();
  listEndHard2.clear();
  listEndHard3.clear();
  listEndHard4.clear();
  for (const auto* list : {&mapItemJump, &mapItemModule, &mapItemSpeed})
    for (const ItemMapRecord& m : *list) {
      if (m.hardlevel == 4) listEndHard4.push_back(m);
      else if (m.hardlevel == 3) listEndHard3.push_back(m);
      else if (m.hardlevel == 2) listEndHard2.push_back(m);
      else listEndHard1.push_back(m);
    }
}

// The empty list is static so that the returned reference stays valid for kinds without a list.
const std::vector<ItemMapRecord>& LevelCatalog::listOfKind(Map_item_type kind) const {
  static const std::vector<ItemMapRecord> none;
  switch (kind) {
    case Map_item_type::Jumping: return mapItemJump;
    case Map_item_type::Module: return mapItemModule;
    case Map_item_type::Speed: return mapItemSpeed;
    default: return none;
  }
}

// Code 2003 gives entry 3 of mapItemModule. The pointer leads into the catalog's own storage and
// must not be kept across a rebuild.
const ItemMapRecord* LevelCatalog::moduleForCode(int code) const {
  const auto slot = decodeModuleCode(code);
  if (!slot) return nullptr;
  if (slot->list == Map_item_type::Module_empty2) return &startPieceTemplate;
  const auto& list = listOfKind(slot->list);
  if (slot->index < 0 || static_cast<size_t>(slot->index) >= list.size()) return nullptr;
  return &list[slot->index];
}

// Entry 12 of the speed list gives 3012. Indices must stay below 1000: jump entry 1000 would give
// 2000, the code of obstacle entry 0.
int moduleCode(const ItemMapRecord& m) {
  if (m.type == Map_item_type::Module_empty2) return 0;
  return static_cast<int>(m.type) * 1000 + m.idxinList;
}
