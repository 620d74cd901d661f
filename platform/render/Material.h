#pragma once
// Flat-shaded surface description, and the library of shared materials.
//
// Renderers point at a shared Material; recolouring it (the theme controller copies a palette
// entry into the crowd's material before every attempt) recolours every renderer that uses it
// on the next frame. A renderer that needs its own colour sets an instance override instead
// (MeshRenderer::setColor) and leaves the shared material alone.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct Material {
  std::string name;
  glm::vec4 color{1.0f};     // linear RGBA; alpha < 1 draws blended
  glm::vec3 emissive{0.0f};  // added after lighting (glowing pads, pickups)
  bool unlit = false;        // colour as is, no light or shadow (backdrops, effects)

  // Copies every surface property but the name: what "copy all properties of a palette
  // material into the shared one" means for a theme.
  void copyPropertiesFrom(const Material& other) {
    color = other.color;
    emissive = other.emissive;
    unlit = other.unlit;
  }
};

// Name -> shared material. Materials are never freed while their library lives, so a
// Material* taken from it stays valid for the library's lifetime (the global library lives
// for the whole program).
class MaterialLibrary {
public:
  MaterialLibrary() = default;
  MaterialLibrary(const MaterialLibrary&) = delete;
  MaterialLibrary& operator=(const MaterialLibrary&) = delete;

  // The shared material of that name; created (opaque white) on first use.
  Material& get(std::string_view name);
  // Creates or overwrites the named material with the given properties and returns it.
  Material& define(const Material& desc);
  Material* find(std::string_view name);
  const Material* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  size_t size() const { return byName_.size(); }
  std::vector<std::string> names() const;

  // The library the game's content uses unless a caller passes its own.
  static MaterialLibrary& global();
  // Opaque white for a renderer whose named material does not exist. It belongs to no
  // library, so the name stays missing and every later lookup still reports it.
  static Material& missing();

private:
  std::map<std::string, std::unique_ptr<Material>, std::less<>> byName_;
};

}  // namespace pf
