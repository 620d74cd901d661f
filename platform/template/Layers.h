#pragma once
// Physics layer names of the game's content and their indices (a scene object stores the
// index). Templates and game code speak in names ("Ally Character"); the physics matrix of
// which layers meet is set by the physics module on these indices.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

constexpr int kLayerCount = 32;

// Index of a layer name, or nullopt for a name that is not defined.
std::optional<int> layerIndex(std::string_view name);
// Name of an index ("" for an undefined one).
std::string layerName(int index);
// Defined layer names in index order.
std::vector<std::string> layerNames();

}  // namespace pf
