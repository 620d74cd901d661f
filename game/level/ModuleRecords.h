#pragma once
// Reads the track-module record (the root's ItemMapModel values) of a template without
// building it, through the component registry's own field declarations.
#include "game/level/ItemMapModel.h"

#include <optional>
#include <string>

namespace pf {
struct Template;
class Resources;
class ComponentRegistry;
}  // namespace pf

// nullopt (with *problem set) when the template carries no ItemMapModel on its root. The
// item anchor is not read: it only exists on a placed instance. pathRes is set to the path the
// template was loaded from, which is what the lists name.
std::optional<ItemMapRecord> readModuleRecord(const pf::Template& t, pf::Resources& res, pf::ComponentRegistry& reg,
                                              std::string* problem = nullptr);
