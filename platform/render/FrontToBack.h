#pragma once
#include "platform/render/RenderList.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace pf {

// Opaque batches in an order that lets the depth test turn hidden pixels away before they are
// shaded: the batches of spheres and capsules (the characters) nearest first, each with its
// instances nearest first, then every other opaque batch as gathered. Only those kinds move:
// flat faces may lie in one plane (a marking on the road) where the later one wins, so their
// order stays. A pixel changes only where two surfaces have exactly the same depth.
class FrontToBack {
public:
  void order(const std::vector<const RenderBatch*>& batches, glm::vec3 eye);
  struct Draw {
    const RenderBatch* batch;
    const MeshInstance* instances;  // this batch's instances in drawing order
  };
  const std::vector<Draw>& draws() const { return draws_; }

private:
  struct Span {
    const RenderBatch* batch;
    size_t first;   // in sorted_
    float nearest;  // squared distance of its nearest instance
  };
  std::vector<Draw> draws_;
  std::vector<Span> spans_;
  std::vector<std::pair<float, uint32_t>> keys_;
  std::vector<MeshInstance> sorted_;
};

}  // namespace pf
