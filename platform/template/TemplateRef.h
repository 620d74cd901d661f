#pragma once
// A reference from a component field to another template, by resource path
// ("FX/CharacterDeathFX"). Filled when a template is instantiated: `resolved` points into the
// resource cache (valid while the Resources that loaded it lives), null when the path is empty.
#include <string>

namespace pf {

struct Template;

struct TemplateRef {
  std::string path;
  const Template* resolved = nullptr;
  bool empty() const { return path.empty(); }
  explicit operator bool() const { return resolved != nullptr; }
};

}  // namespace pf
