#include "platform/render/RenderList.h"

#include "platform/fx/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf {

ViewFrustum::ViewFrustum(const glm::mat4& viewProjection) {
  // Each side of the clip volume is a sum or difference of the matrix's rows (-w <= x <= w, ...).
  const glm::mat4 t = glm::transpose(viewProjection);
  const glm::vec4 w = t[3];
  const glm::vec4 sides[6] = {w + t[0], w - t[0], w + t[1], w - t[1], w + t[2], w - t[2]};
  for (int i = 0; i < 6; ++i) planes_[i] = sides[i] / glm::length(glm::vec3(sides[i]));
}

bool ViewFrustum::outside(glm::vec3 centre, float radius) const {
  for (const glm::vec4& p : planes_)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
  return false;
}

uint8_t RenderList::lodFor(float girth, float distance, const glm::mat4& projection) {
  // Girth over distance, scaled by the projection: the radius across in half screen heights.
  // The nearest rows of a crowd (a body about 25 pixels across on a 960-pixel screen) keep the
  // full mesh.
  constexpr float kAbove[kMeshLodCount - 1] = {0.024f, 0.012f, 0.006f};
  // Beyond the near range (the characters the camera follows, the boss in its arena) the
  // thresholds grow with the distance: what is far down the track, in the fog, and seen past
  // the near crowd takes coarser meshes sooner.
  const float far = std::max(1.0f, distance / kNearRange);
  const float size = girth * projection[1][1];
  uint8_t lod = 0;
  while (lod < kMeshLodCount - 1 && size < kAbove[lod] * distance * far) ++lod;
  return lod;
}

RenderBatch& RenderList::batchFor(MeshKind mesh, const Material* material, bool blended, uint8_t lod,
                                  uint32_t& hint) {
  auto matches = [&](const RenderBatch& b) {
    return b.mesh == mesh && b.material == material && b.blended == blended && b.lod == lod;
  };
  // A renderer usually lands in the batch it did last frame, else in the previous renderer's.
  if (hint < pool_.size() && matches(pool_[hint])) return pool_[hint];
  if (lastBatch_ < pool_.size() && matches(pool_[lastBatch_])) {
    hint = static_cast<uint32_t>(lastBatch_);
    return pool_[lastBatch_];
  }
  // A scene has a few dozen keys at most: a linear scan beats hashing here.
  for (size_t i = 0; i < pool_.size(); ++i)
    if (matches(pool_[i])) {
      lastBatch_ = i;
      hint = static_cast<uint32_t>(i);
      return pool_[i];
    }
  pool_.push_back({mesh, material, blended, lod, {}, {}});
  lastBatch_ = pool_.size() - 1;
  hint = static_cast<uint32_t>(lastBatch_);
  return pool_.back();
}

void RenderList::build(const Scene& scene, const CameraView& camera) {
  lighting_ = FrameLighting::resolve(scene);
  for (auto& b : pool_) {
    b.instances.clear();
    b.distances.clear();
  }
  shadows_.clear();
  active_.clear();
  instanceCount_ = 0;
  culled_ = 0;
  offScreen_ = 0;

  const float cullDistance = lighting_.fogEndDistance;
  const ViewFrustum frustum(camera.projection * camera.view);
  // Nothing moves while the list is gathered: each object's world matrix is computed once here,
  // not once per renderer and again for every child below it.
  const uint32_t pass = Transform::newWorldPass();
  const std::vector<MeshRenderer*>& renderers = MeshRenderer::activeIn(scene);
  const size_t n = renderers.size();
  // Renderers and their objects are scattered over the heap: fetch a renderer well ahead, its
  // transform once the renderer itself has had time to arrive, then that transform's parent.
  constexpr size_t kAhead = 24, kAheadObject = 12, kAheadParent = 6;
  auto fetch = [](const void* addr, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(addr) + at);
  };
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) fetch(renderers[i + kAhead], sizeof(MeshRenderer));
    if (i + kAheadObject < n) fetch(&renderers[i + kAheadObject]->gameObject().transform(), sizeof(Transform));
    if (i + kAheadParent < n)
      if (const Transform* p = renderers[i + kAheadParent]->gameObject().transform().parent())
        fetch(p, sizeof(Transform));
    const MeshRenderer* r = renderers[i];
    if (!r->visible) continue;
    const glm::mat4 model = r->modelMatrix(pass);
    const glm::vec3 centre(model[3]);
    // Bounding sphere of the unit primitive under the model matrix (the largest axis: one root,
    // the same value as the largest of three).
    const float across0 = glm::dot(glm::vec3(model[0]), glm::vec3(model[0]));
    const float across2 = glm::dot(glm::vec3(model[2]), glm::vec3(model[2]));
    const float longest = std::sqrt(std::max({across0, glm::dot(glm::vec3(model[1]), glm::vec3(model[1])), across2}));
    const float radius = 0.87f * longest;
    const float distance = glm::length(centre - camera.position);
    if (distance - radius > cullDistance) {
      ++culled_;
      continue;
    }
    // Off screen: a sphere around the primitive's box (every unit mesh fits its natural
    // extent), whatever the shear of the matrix: no corner is further from the centre than the
    // half extents summed, each times the longest axis.
    const glm::vec3 half = 0.5f * MeshRenderer::naturalExtent(r->mesh);
    const float bound = (half.x + half.y + half.z) * longest;
    const bool onScreen = !frustum.outside(centre, bound);
    offScreen_ += !onScreen && !r->shadowOnly;
    if (!r->shadowOnly && onScreen) {
      const glm::vec4 color = r->color();
      // Round meshes turn about their y axis: their girth (x and z) sets how many segments show.
      const uint8_t lod =
          hasMeshLods(r->mesh) ? lodFor(0.5f * std::sqrt(std::max(across0, across2)), distance, camera.projection) : 0;
      RenderBatch& batch = batchFor(r->mesh, r->material, color.a < 0.999f, lod, r->batchHint_);
      batch.instances.push_back({model, color});
      if (hasMeshLods(r->mesh)) batch.distances.push_back(distance);
      ++instanceCount_;
    }

    if (r->castShadow || r->shadowOnly) {
      const Transform& t = r->gameObject().transform();
      const glm::vec3 foot =
          t.parent() ? glm::vec3(t.parent()->worldMatrix(pass) * glm::vec4(t.localPosition, 1.0f)) : t.localPosition;
      const glm::vec3& scale = t.worldScale(pass);
      float blob = r->shadowRadius > 0.0f ? r->shadowRadius
                                          : 0.5f * std::max(r->size.x * scale.x, r->size.z * scale.z);
      const float height = std::max(0.0f, foot.y - lighting_.shadowGroundY);
      // A jumping character's shadow shrinks and fades; gone 4 units up.
      const float fade = std::clamp(1.0f - height / 4.0f, 0.0f, 1.0f);
      const glm::vec3 ground(foot.x, lighting_.shadowGroundY, foot.z);
      // The blob's quad reaches its radius times the square root of two at the corners.
      if (fade > 0.0f && foot.y > lighting_.shadowGroundY - 0.5f && !frustum.outside(ground, 1.5f * blob))
        shadows_.push_back({{foot.x, lighting_.shadowGroundY, foot.z},
                            blob * (0.6f + 0.4f * fade), fade});
    }
  }
  coarsenBeyondNearest();
  gatherParticles(scene, camera);
  for (auto& b : pool_)
    if (!b.instances.empty() && !b.blended) active_.push_back(&b);
  for (auto& b : pool_)
    if (!b.instances.empty() && b.blended) active_.push_back(&b);
}

void RenderList::coarsenBeyondNearest() {
  nearRange_ = std::numeric_limits<float>::infinity();
  ranked_.clear();
  for (const RenderBatch& b : pool_) ranked_.insert(ranked_.end(), b.distances.begin(), b.distances.end());
  if (ranked_.size() <= kFullDetailParts) return;
  std::nth_element(ranked_.begin(), ranked_.begin() + kFullDetailParts - 1, ranked_.end());
  nearRange_ = ranked_[kFullDetailParts - 1];
  // Coarsest first, so an instance moved one level down is not moved again. New batches go
  // to the end of the pool, past the ones this pass reads.
  for (int lod = kMeshLodCount - 2; lod >= 0; --lod)
    for (size_t i = 0, n = pool_.size(); i < n; ++i) {
      if (pool_[i].lod != lod || pool_[i].distances.empty()) continue;
      size_t kept = 0;
      for (size_t k = 0; k < pool_[i].instances.size(); ++k) {
        RenderBatch& from = pool_[i];
        if (from.distances[k] <= nearRange_) {
          from.instances[kept] = from.instances[k];
          from.distances[kept++] = from.distances[k];
          continue;
        }
        const MeshInstance moved = from.instances[k];
        const float d = from.distances[k];
        uint32_t hint = UINT32_MAX;
        RenderBatch& to = batchFor(from.mesh, from.material, from.blended, static_cast<uint8_t>(lod + 1), hint);
        to.instances.push_back(moved);
        to.distances.push_back(d);
      }
      pool_[i].instances.resize(kept);
      pool_[i].distances.resize(kept);
    }
}

void RenderList::gatherParticles(const Scene& scene, const CameraView& camera) {
  particles_.clear();
  const float cullDistance = lighting_.fogEndDistance;
  for (const ParticleSystem* ps : SceneRegistry<ParticleSystem>::activeIn(scene)) {
    // Manually simulated systems belong to UI particle renderers, which draw them in the canvas.
    if (ps->settings().manualSimulation || ps->particles().empty()) continue;
    glm::vec4 tint(1.0f);
    if (!ps->settings().material.empty())
      if (const Material* m = MaterialLibrary::global().find(ps->settings().material)) tint = m->color;
    for (const Particle& p : ps->particles()) {
      const glm::vec3 at = ps->worldPosition(p);
      if (glm::length(at - camera.position) > cullDistance) continue;
      const glm::vec4 c = ps->currentColor(p) * tint;
      if (c.a <= 0.0f) continue;
      particles_.push_back({at, ps->currentSize(p), c, glm::radians(p.rotation)});
    }
  }
}

}  // namespace pf
