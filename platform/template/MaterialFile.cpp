/*
 * Reads material definitions from a JSON resource into a library, checking each entry key by key.
 * One lambda handles problems: it logs them, passes them to the caller's list and turns the result
 * false while the loop carries on. The once-only loader feeds the global library through the same
 * path.
 */
#include "platform/template/MaterialFile.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/template/ComponentRegistry.h"

#include <set>

namespace pf {

bool loadMaterialFile(Resources& resources, std::string_view path, MaterialLibrary& library,
                      std::vector<std::string>* errors) {
  bool ok = true;
  auto fail = [&](std::string msg) {
    ok = false;
    log::error("materials: {}", msg);
    if (errors) errors->push_back(std::move(msg));
  };
  const nlohmann::json* doc = resources.loadJson(path);
  if (!doc) {
    fail(resources.lastError());
    return false;
  }
  const std::string file = std::string(path) + ".json";
  if (!doc->is_object() || !doc->contains("materials") || !(*doc)["materials"].is_array()) {
    fail(file + ": materials: expected an array of materials");
    return false;
  }
  const auto& list = (*doc)["materials"];
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& m = list[i];
    const std::string where = fmt::format("{}: materials[{}]", file, i);
    if (!m.is_object() || !m.contains("name") || !m["name"].is_string() || m["name"].get<std::string>().empty()) {
      // Without a usable name there is nothing to define the material under, so the whole entry is
      // dropped.
      fail(where + ".name: expected a material name");
      continue;
    }
    Material desc;
    desc.name = m["name"].get<std::string>();
    for (auto it = m.begin(); it != m.end(); ++it) {
      std::string why;
      if (it.key() == "name") continue;
      if (it.key() == "color") {
        if (!readColour(*it, desc.color, why)) fail(where + ".color: " + why);
      } else if (it.key() == "emissive") {
        glm::vec4 e;
        // The size test comes first so that the text and four-number forms that colour fields
        // accept are refused here.
        if (it->is_array() && it->size() == 3 && readColour(*it, e, why)) desc.emissive = glm::vec3(e);
        else fail(where + ".emissive: expected [r, g, b]");
      } else if (it.key() == "unlit") {
        if (it->is_boolean()) desc.unlit = it->get<bool>();
        else fail(where + ".unlit: expected true or false");
      } else {
        fail(where + "." + it.key() + ": unknown key");
      }
    }
    // Also reached after a bad key: {"name": "Ally", "unlit": 3} makes the result false, yet Ally
    // is defined with its initial unlit value.
    library.define(desc);
  }
  return ok;
}

void ensureContentMaterials(Resources& resources) {
  static std::set<const Resources*> loaded;
  // Marked before loading, so an absent or faulty file is not tried again for this Resources
  // address.
  if (!loaded.insert(&resources).second) return;
  if (resources.exists(kMaterialsResource, ".json"))
    loadMaterialFile(resources, kMaterialsResource, MaterialLibrary::global());
}

}  // namespace pf
