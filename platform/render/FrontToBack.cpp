/*
 * Builds the draw list of opaque batches in two groups. Sphere and capsule batches come first,
 * nearest batch leading, and draw from sorted copies of their instances; the other opaque batches
 * follow and point at their own instance arrays. Blended batches are left out. Each call refills
 * the buffers, so draws from an earlier call must not be kept.
 */
#include "platform/render/FrontToBack.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstddef>

namespace pf {

void FrontToBack::order(const std::vector<const RenderBatch*>& batches, glm::vec3 eye) {
  draws_.clear();
  keys_.clear();
  sorted_.clear();
  auto moves = [](const RenderBatch* b) {
    return !b->blended && (b->mesh == MeshKind::Sphere || b->mesh == MeshKind::Capsule);
  };
  auto distance2 = [&](const MeshInstance& i) {
    const glm::vec3 d = glm::vec3(i.model[3]) - eye;
    return glm::dot(d, d);
  };
  // Nearest instances first within each moving batch, into one buffer (its addresses are taken
  // once it is complete).
  spans_.clear();
  for (const RenderBatch* b : batches) {
    if (!moves(b)) continue;
    const size_t at = keys_.size();
    for (uint32_t i = 0; i < b->instances.size(); ++i) keys_.emplace_back(distance2(b->instances[i]), i);
    // Sorts only this batch's tail of keys_, since the indices count within one batch. Squared
    // distances 9 and 4 give indices 1, 0 and a nearest of 4.
    std::stable_sort(keys_.begin() + static_cast<std::ptrdiff_t>(at), keys_.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    spans_.push_back({b, sorted_.size(), keys_[at].first});
    for (size_t k = at; k < keys_.size(); ++k) sorted_.push_back(b->instances[keys_[k].second]);
  }
  std::stable_sort(spans_.begin(), spans_.end(), [](const Span& x, const Span& y) { return x.nearest < y.nearest; });
  for (const Span& s : spans_) draws_.push_back({s.batch, sorted_.data() + s.first});
  for (const RenderBatch* b : batches)
    if (!b->blended && !moves(b)) draws_.push_back({b, b->instances.data()});
}

}  // namespace pf
