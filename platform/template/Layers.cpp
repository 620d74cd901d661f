/*
 * Reads the PhysicsLayers table, turning its negative "not found" index into nullopt and dropping
 * unnamed slots from the list, whose positions therefore need not match layer indices.
 */
#include "platform/template/Layers.h"

#include "platform/physics/PhysicsLayers.h"

namespace pf {

std::optional<int> layerIndex(std::string_view name) {
  int i = PhysicsLayers::layerFromName(name);
  if (i < 0) return std::nullopt;
  return i;
}

std::string layerName(int index) { return std::string(PhysicsLayers::layerName(index)); }

std::vector<std::string> layerNames() {
  std::vector<std::string> out;
  for (int i = 0; i < PhysicsLayers::kCount; ++i)
    if (auto n = PhysicsLayers::layerName(i); !n.empty()) out.emplace_back(n);
  return out;
}

}  // namespace pf
