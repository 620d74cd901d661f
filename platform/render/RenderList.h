#pragma once
// One frame's draw work, gathered from the scene once: every visible mesh renderer becomes an
// instance (model matrix + colour) in the batch of its (mesh, material, blended) key. A crowd
// of a thousand characters in one material is one batch, hence one instanced draw call.
// The list keeps its buffers between frames, so a steady scene allocates nothing per frame.
#include "platform/render/CameraView.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace pf {

class Scene;

// Laid out as the GL instance buffer reads it: 16 floats of matrix, then RGBA.
struct MeshInstance {
  glm::mat4 model;
  glm::vec4 color;
};

struct ShadowBlob {
  glm::vec3 position;  // on the ground, under the caster
  float radius;
  float alpha;         // fades as the caster rises (a jump)
};

// Laid out as the GL particle buffer reads it (9 floats).
struct ParticleInstance {
  glm::vec3 centre;  // world
  float size;        // world units across
  glm::vec4 color;
  float rotationRad;  // about the view axis
};

// The six planes bounding what a camera sees, normals inwards.
class ViewFrustum {
public:
  explicit ViewFrustum(const glm::mat4& viewProjection);
  // True when the sphere lies wholly outside one of the planes (so off screen). A sphere near a
  // corner may be kept though off screen: it costs a draw, never a missing part.
  bool outside(glm::vec3 centre, float radius) const;

private:
  glm::vec4 planes_[6];
};

struct RenderBatch {
  MeshKind mesh = MeshKind::Box;
  const Material* material = nullptr;  // null: default white
  bool blended = false;
  uint8_t lod = 0;  // level of detail of the mesh (0: full), by the instances' size on screen
  std::vector<MeshInstance> instances;
  std::vector<float> distances;  // from the camera, of each instance of a mesh with levels
};

class RenderList {
public:
  // Gathers the scene's visible renderers. Renderers further from the camera than the fog's
  // end (where they would be drawn in the fog colour anyway) and those wholly off screen are
  // skipped, and so are shadow blobs off screen. Round meshes small on
  // screen take a coarser level of detail (lodFor).
  void build(const Scene& scene, const CameraView& camera);

  const FrameLighting& lighting() const { return lighting_; }
  // Batches that have instances this frame, opaque ones first.
  const std::vector<const RenderBatch*>& batches() const { return active_; }
  const std::vector<ShadowBlob>& shadows() const { return shadows_; }
  // Live particles of the scene's world effects (UI effects are drawn by the UI layer).
  const std::vector<ParticleInstance>& particles() const { return particles_; }
  size_t instanceCount() const { return instanceCount_; }
  // The level of detail of a round mesh of radius `girth` about its axis, `distance` from a
  // camera of that projection: full while that radius is at least 2.4 % of half the screen's
  // height (a part about 23 pixels across on a 960-pixel screen), one level coarser below that,
  // 1.2 % and 0.6 %. Within kNearRange of the camera that is all; further off the thresholds
  // are multiplied by distance / kNearRange.
  static uint8_t lodFor(float girth, float distance, const glm::mat4& projection);
  static constexpr float kNearRange = 40.0f;
  // A big crowd puts thousands of round parts on screen, most of them in its back rows behind
  // the front ones: only the nearest kFullDetailParts keep the level lodFor gives, the rest
  // are drawn one level coarser. A scene with fewer round parts keeps every level.
  static constexpr size_t kFullDetailParts = 512;
  // The distance of the furthest part kept at its level this frame; infinite when none moved.
  float fullDetailRange() const { return nearRange_; }
  size_t culledCount() const { return culled_; }  // beyond the fog
  size_t offScreenCount() const { return offScreen_; }

private:
  RenderBatch& batchFor(MeshKind mesh, const Material* material, bool blended, uint8_t lod, uint32_t& hint);
  void gatherParticles(const Scene& scene, const CameraView& camera);
  void coarsenBeyondNearest();

  FrameLighting lighting_;
  std::vector<RenderBatch> pool_;  // every key seen so far; emptied, not freed, each frame
  std::vector<const RenderBatch*> active_;
  std::vector<ShadowBlob> shadows_;
  std::vector<ParticleInstance> particles_;
  size_t instanceCount_ = 0;
  size_t culled_ = 0;
  size_t offScreen_ = 0;
  float nearRange_ = 0.0f;
  std::vector<float> ranked_;
  size_t lastBatch_ = SIZE_MAX;  // consecutive renderers usually share a key
};

}  // namespace pf
