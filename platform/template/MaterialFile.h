#pragma once
// The shared materials of the content, defined in one resource ("Materials/Materials"):
//   { "materials": [ { "name": "Ally", "color": "#3FA9F5", "emissive": [0, 0, 0], "unlit": false } ] }
// Templates name materials ("material": "Ally"); the theme controller recolours them at run time.
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Resources;
class MaterialLibrary;

inline constexpr std::string_view kMaterialsResource = "Materials/Materials";

// Defines every material of the file in library (overwriting same-named ones). Problems
// (file and field) go to errors when given, and to the log; the valid entries are still defined.
bool loadMaterialFile(Resources& resources, std::string_view path, MaterialLibrary& library,
                      std::vector<std::string>* errors = nullptr);

// Loads kMaterialsResource into the global library the first time it is called for a given
// Resources object; templates call it before they name a material.
void ensureContentMaterials(Resources& resources);

}  // namespace pf
