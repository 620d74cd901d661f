#pragma once
// A template: a tree of scene-object descriptions read from one JSON file in assets/.
//
// File format (one object per node; every key optional except as noted):
//   {
//     "name": "Jump_01",                      node name (required except on a nested node)
//     "tag": "Untagged", "layer": "Default",  tag text and physics layer name (Layers.h)
//     "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//                                             local pose; rotation is Euler degrees
//     "components": [ { "type": "ItemMapModel", "enabled": true, "fields": { ... } } ],
//     "children": [ ...nodes... ],
//     "template": "Characters/CharacterModel" nested: this node is an instance of that
//                                             template; the keys given here override its root
//   }
// Field values are read by the component registry (ComponentRegistry.h): references to objects
// of the same template are "/"-separated paths from the template's root ("Model/Body/Head",
// "" for the root itself), references to other templates are resource paths.
#include <nlohmann/json.hpp>

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct TemplateComponent {
  std::string type;
  bool enabled = true;
  nlohmann::json fields = nlohmann::json::object();
};

struct TemplateNode {
  std::string name;
  std::optional<std::string> tag;    // unset: "Untagged" (or the nested root's own)
  std::optional<std::string> layer;  // unset: "Default" (or the nested root's own)
  std::optional<bool> active;
  std::optional<glm::vec3> position, rotation, scale;
  std::string nested;  // resource path of a nested template, empty for a plain node
  std::vector<TemplateComponent> components;
  std::vector<TemplateNode> children;
  uint32_t pathId = 0;  // this node's entry in Template::paths (0: the root)
};

// One step of a node's path: its parent's entry and its own name. A tree of these keeps the
// paths linear in the file's size, where a full path per node would grow with the square of
// the nesting depth.
struct TemplatePathEntry {
  uint32_t parent = 0;
  std::string name;
};

// Limits on what one template file may hold, so a hostile or broken file ends in a clear
// error instead of exhausting the stack or memory.
inline constexpr size_t kMaxTemplateDepth = 64;          // levels of "children"
inline constexpr size_t kMaxTemplateNodes = 100'000;     // nodes in one file
inline constexpr size_t kMaxInstantiatedObjects = 200'000;  // objects one instantiate builds

// What instantiating resolved by name (component types, their fields, layers) against one
// component registry, kept on the template so that rebuilding a module looks nothing up again.
// Filled and read by Instantiate.cpp only. A copied or moved template starts without it (it
// describes one tree); a template is not edited once instantiated.
struct TemplateResolution;
class TemplateResolutionSlot {
public:
  TemplateResolutionSlot() = default;
  TemplateResolutionSlot(const TemplateResolutionSlot&) noexcept {}
  TemplateResolutionSlot(TemplateResolutionSlot&&) noexcept {}
  TemplateResolutionSlot& operator=(const TemplateResolutionSlot&) noexcept {
    value.reset();
    return *this;
  }
  TemplateResolutionSlot& operator=(TemplateResolutionSlot&&) noexcept {
    value.reset();
    return *this;
  }
  std::shared_ptr<const TemplateResolution> value;
};

struct Template {
  std::string resourcePath;  // "Modules/Jump_01"
  std::string file;          // the file it came from, for messages
  TemplateNode root;
  std::vector<TemplatePathEntry> paths{TemplatePathEntry{}};  // [0]: the root
  mutable TemplateResolutionSlot resolution;

  // The node's "/"-separated path from the root ("" for the root), made when asked (messages).
  std::string pathOf(const TemplateNode& n) const;
};

// Parses a template document. Problems are appended to errors as "<file>: <node path>.<key>:
// <what>"; any error makes the result empty.
std::optional<Template> parseTemplate(const nlohmann::json& doc, const std::string& resourcePath,
                                      const std::string& file, std::vector<std::string>& errors);

// The whole road from a file's text: nesting measured before parsing (kMaxJsonDepth), JSON
// syntax errors with their byte, then parseTemplate. Errors name file.
std::optional<Template> parseTemplateText(std::string_view text, const std::string& resourcePath,
                                          const std::string& file, std::vector<std::string>& errors);

}  // namespace pf
