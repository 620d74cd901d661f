/*
 * Keeps shared materials by name: get creates on a miss, define overwrites through get, and find
 * only looks up, returning null for an unknown name.
 */
#include "platform/render/Material.h"

namespace pf {

Material& MaterialLibrary::get(std::string_view name) {
  if (Material* m = find(name)) return *m;
  auto m = std::make_unique<Material>();
  m->name = std::string(name);
  // Taken before the move: m is null afterwards, while the Material itself stays at the same
  // address, now owned by the map.
  Material& ref = *m;
  byName_.emplace(std::string(name), std::move(m));
  return ref;
}

Material& MaterialLibrary::define(const Material& desc) {
  Material& m = get(desc.name);
  // Overwrites in place, so pointers handed out earlier see the new properties.
  m.copyPropertiesFrom(desc);
  return m;
}

Material* MaterialLibrary::find(std::string_view name) {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const Material* MaterialLibrary::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

std::vector<std::string> MaterialLibrary::names() const {
  std::vector<std::string> out;
  out.reserve(byName_.size());
  for (auto& [name, m] : byName_) out.push_back(name);
  return out;
}

MaterialLibrary& MaterialLibrary::global() {
  static MaterialLibrary lib;
  return lib;
}

Material& MaterialLibrary::missing() {
  static Material m{.name = "(missing material)"};
  m = Material{.name = "(missing material)"};  // whoever recoloured it last, it draws white
  return m;
}

}  // namespace pf
