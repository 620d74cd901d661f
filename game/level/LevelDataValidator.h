#pragma once
// What the track recipe needs from the designer data, checked before it ships: every class a
// level range draws from has a template, early levels have early modules in every class they
// can draw, the pools are big and long enough for the module counts and minimum lengths, there
// are at least two bonus tracks, and every army resource reads as an army description.
// Run by the content validator (validate-assets) next to its template checks.
#include "game/level/LevelCatalog.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pf {
class ComponentRegistry;
}

struct LevelDataReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  bool ok() const { return errors.empty(); }
};

// The recipe's needs on one catalog; messages start with where.
void checkLevelCatalog(const LevelCatalog& catalog, const std::string& where, LevelDataReport& report);

// The "LevelController" template of an assets folder (its module lists read through the
// registry) and the "LevelConfig/Level<N>" army resources.
LevelDataReport validateLevelData(const std::filesystem::path& assetsRoot, pf::ComponentRegistry& registry);
