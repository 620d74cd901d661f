#include "platform/template/Layers.h"

#include <array>

namespace pf {

namespace {
// Slots 0-5 follow the usual engine built-ins; the game's own layers start at 8.
struct LayerDef {
  int index;
  const char* name;
};
constexpr std::array kLayers = {
    LayerDef{0, "Default"},         LayerDef{1, "TransparentFX"},     LayerDef{2, "Ignore Raycast"},
    LayerDef{4, "Water"},           LayerDef{5, "UI"},                LayerDef{8, "Neutral Character"},
    LayerDef{9, "Ally Character"},  LayerDef{10, "Obstacle"},         LayerDef{11, "Trigger"},
    LayerDef{12, "Terrain"},        LayerDef{13, "Enemy"},            LayerDef{14, "Ragdoll"},
};
}  // namespace

std::optional<int> layerIndex(std::string_view name) {
  for (auto& l : kLayers)
    if (name == l.name) return l.index;
  return std::nullopt;
}

std::string layerName(int index) {
  for (auto& l : kLayers)
    if (l.index == index) return l.name;
  return {};
}

std::vector<std::string> layerNames() {
  std::vector<std::string> out;
  for (auto& l : kLayers) out.emplace_back(l.name);
  return out;
}

}  // namespace pf
