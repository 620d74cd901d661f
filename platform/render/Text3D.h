#pragma once
// A line of text standing in the world (the numbers painted on the score planes). The text is
// laid in its object's local x/y plane, centred on the object, `size` world units tall; the
// object's rotation turns it (a rotation of 90 deg about x lays it flat, readable from behind
// along +z). The front end rasterises it with the UI font and draws it depth-tested with the
// scene, so characters in front of a plane hide its number.
#include "platform/render/SceneRegistry.h"
#include "platform/scene/Component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace pf {

class Text3D : public Component {
public:
  std::string text;
  float size = 1.0f;         // height of the line, world units (before the object's scale)
  glm::vec4 color{1.0f};
  bool visible = true;

  // World matrix of the text's unit square: x/y in [-0.5, 0.5] spans a line `size` tall whose
  // width is given by the rasterised text's aspect ratio (aspect = width / height).
  glm::mat4 quadMatrix(float aspect) const;

  static const std::vector<Text3D*>& activeIn(const Scene& scene);
  void onEnable() override;
  void onDisable() override;
  SceneRegistry<Text3D>::Entry& registryEntry() { return entry_; }

private:
  SceneRegistry<Text3D>::Entry entry_;
};

}  // namespace pf
