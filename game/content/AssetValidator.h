#pragma once
// The content validator behind `stampede validate-assets`: loads every template of an assets
// folder, instantiates it (inactive, so no behaviour runs) and checks:
//   - the template parses; every node key, component field and field value is well formed;
//   - every object path and template reference resolves, layers, materials and animator
//     controllers exist;
//   - every tag is one of the game's tags (Utilities) or "Untagged" / "BloodCollision";
//   - every track-module record (ItemMapModel): on the template root, a valid kind, a positive
//     length, pathRes equal to the template's own path, an item anchor on jump, obstacle and
//     speed modules (where keys and gifts are placed);
//   - the module lists of any LevelController entry: each listed template's kind matches its
//     list (the start piece is kind 0), at most 1000 per list;
//   - hazards: obstacle phases of zero or less seconds, rolling balls without markers, and on
//     track modules pressure buttons with no trap or a trapAnimatorIndex past their parent;
//   - outfit models and icons under Skin/ are named like outfit items; level configuration
//     texts are JSON objects.
// Component types the registry does not know are warnings, not errors, until they are declared.
#include <filesystem>
#include <string>
#include <vector>

namespace pf {
class ComponentRegistry;
}

struct AssetReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  int templatesChecked = 0;
  bool ok() const { return errors.empty(); }
};

// Folders of the assets root that hold data documents rather than templates.
const std::vector<std::string>& nonTemplateFolders();

AssetReport validateAssets(const std::filesystem::path& assetsRoot, pf::ComponentRegistry& registry);
