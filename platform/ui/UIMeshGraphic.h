#pragma once
// A widget whose triangles the code fills: effects drawn inside the canvas, in its order and
// under its masks (particles on a reward panel). A subclass overrides populateMesh; the UI
// system calls it when the graphic is marked dirty, before the frame is drawn.
//
// Vertices are canvas pixels relative to the pivot point of the object's rectangle, y up;
// texture coordinates have v = 0 at the bottom of the picture. The mesh is kept between
// rebuilds, so a graphic that does not change costs no work per frame.
#include "platform/scene/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

namespace pf {

struct UIVertex {
  glm::vec2 position{0.0f};
  glm::vec4 color{1.0f};
  glm::vec2 uv{0.0f};
};

// Quads only: four corners in order around the quad, drawn as two triangles (0,1,2), (0,2,3).
class UIMesh {
public:
  void clear() { vertices_.clear(); }
  void addQuad(const std::array<UIVertex, 4>& quad) { vertices_.insert(vertices_.end(), quad.begin(), quad.end()); }
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  size_t quadCount() const { return vertices_.size() / 4; }

private:
  std::vector<UIVertex> vertices_;
};

class UIMeshGraphic : public Component {
public:
  glm::vec4 color{1.0f};  // multiplies every vertex colour

  void setVerticesDirty() { dirty_ = true; }
  bool isDirty() const { return dirty_; }
  // The mesh, rebuilt first when dirty.
  const UIMesh& mesh();
  // Resource path of the picture the mesh samples; empty draws untextured.
  virtual std::string mainTexture() const { return texture; }
  std::string texture;

protected:
  virtual void populateMesh(UIMesh& mesh) { mesh.clear(); }

private:
  UIMesh mesh_;
  bool dirty_ = true;
};

}  // namespace pf
