#pragma once
// Builds scene objects from a template. The whole tree (nested templates included) is created,
// then every component is added, then every field is read, all inside one
// Scene::InstantiateScope: awake/onEnable run after the tree is complete and its fields set, as
// the engine does for a prefab.
//
// Data problems never stop the build: an unknown component type is skipped (one warning per
// template and type), a bad field keeps its default, a missing nested template leaves an empty
// placeholder object of that name. Each is logged and collected in the report when one is given.
#include "platform/scene/Scene.h"
#include "platform/template/Template.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Resources;
class ComponentRegistry;

struct TemplateReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;      // unknown component types, one line per use
  std::vector<std::string> unknownTypes;  // the same types by name, for summaries
  bool ok() const { return errors.empty(); }
};

struct InstantiateOptions {
  GameObject* parent = nullptr;
  std::optional<glm::vec3> position;  // world position of the new root; unset: template's local pose
  std::optional<glm::quat> rotation;  // world rotation of the new root
  bool inactive = false;              // create the root inactive, so nothing wakes (tools)
  Resources* resources = nullptr;     // nested templates and template fields; default resources()
  ComponentRegistry* registry = nullptr;  // default componentRegistry()
  TemplateReport* report = nullptr;
};

// Returns the new root (never null for a parsed template).
GameObject& instantiate(Scene& scene, const Template& tmpl, const InstantiateOptions& options = {});
// Loads the template at resourcePath first; nullptr (logged) when it is missing or malformed.
GameObject* instantiate(Scene& scene, std::string_view resourcePath, const InstantiateOptions& options = {});

}  // namespace pf
