#pragma once
// Layer names as templates and game code speak them ("Ally Character"), as optional indices.
// The one table of names is the physics module's (PhysicsLayers); this is a thin view on it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// Index of a layer name, or nullopt for a name that is not defined.
std::optional<int> layerIndex(std::string_view name);
// Name of an index ("" for an undefined one).
std::string layerName(int index);
// Defined layer names in index order.
std::vector<std::string> layerNames();

}  // namespace pf
