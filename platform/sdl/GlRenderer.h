#pragma once
// The OpenGL ES 3.0 backend of the render interface. Needs a current ES 3.0 context (SdlWindow)
// for its whole life. Mesh batches are drawn instanced (one draw call per mesh/material pair
// whatever the crowd size); shadows, particles and the UI are one or a few draws each.
//
// Per-frame data (instances, blobs, particles, UI vertices) goes into a fixed ring of stream
// buffers, one per frame in flight, and each frame ends with a fence: a new frame first waits
// for the frame that last used its buffer. Drivers whose swap never blocks (the offscreen
// one) would otherwise queue frames and their orphaned buffers without bound.
//
// One frame in flight: the game's update of frame N still runs while the GPU draws N-1, but
// N's draws are issued only once N-1 is done. A software rasteriser (Mesa's llvmpipe) keeps
// every triangle of a queued frame binned in memory, about 10 MB for a running crowd, so a
// second frame in flight costs that again; a phone's GPU loses only the few dozen draw calls'
// worth of overlap.
#include "platform/render/FrontToBack.h"
#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiDrawList.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/GlText.h"

#include <GLES3/gl3.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf {

struct GlRendererDef {
  // Bold reads at a glance on small screens and over busy scenery.
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Decodes a sprite's resource path to RGBA rows from the top; false when it cannot. Without
  // it (or on failure) sprites draw as plain tinted rectangles.
  std::function<bool(const std::string& path, PixelBuffer& out)> loadSprite;
  float shadowStrength = 0.38f;
};

class GlRenderer : public Renderer {
public:
  GlRenderer() = default;
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Builds programs and meshes; false (logged) when the context cannot run them.
  bool init(const GlRendererDef& def = {});

  void beginFrame(int width, int height) override;
  void drawScene(const Scene& scene, const CameraView& camera) override;
  void drawUI(const Scene& scene) override;
  void endFrame() override;
  bool readPixels(PixelBuffer& out) override;
  const RenderStats& stats() const override { return stats_; }

  // Draws an already built UI list (drawUI builds one from the scene).
  void drawUiList(const UiDrawList& list);
  const RenderList& renderList() const { return list_; }

private:
  struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
  };
  // One frame's stream buffer and the fence of the last frame that wrote it.
  struct StreamSlot {
    GLuint buffer = 0;
    size_t capacity = 0;
    GLsync fence = nullptr;
  };
  static constexpr int kFramesInFlight = 1;
  struct UiVertex {
    float x, y, u, v, r, g, b, a;
  };

  void buildMeshes();
  // Copies bytes into this frame's stream buffer (bound as GL_ARRAY_BUFFER afterwards) and
  // returns their offset, aligned to `align`.
  size_t stream(const void* data, size_t bytes, size_t align);
  void drawSky(const CameraView& camera, const FrameLighting& light);
  void drawBatches(const CameraView& camera, bool blended);
  void drawShadows(const CameraView& camera);
  void drawParticles(const CameraView& camera);
  void drawWorldTexts(const Scene& scene, const CameraView& camera);
  GLuint spriteTexture(const std::string& path);
  void flushUi(GLuint texture);
  void pushUiQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                  GLuint texture);
  void pushUiSliced(glm::vec2 min, glm::vec2 max, float border, float uvBorder, glm::vec4 color, GLuint texture);
  void setUiClip(const UiElement& e);

  GlRendererDef def_;
  bool ready_ = false;
  int width_ = 0, height_ = 0;
  RenderStats stats_;
  RenderList list_;
  FrontToBack order_;
  FrameLighting lighting_;

  GlProgram meshProgram_, shadowProgram_, skyProgram_, particleProgram_, uiProgram_, worldTextProgram_;
  // Per kind and level of detail; a kind without levels has only level 0 built.
  std::array<std::array<GpuMesh, kMeshLodCount>, kMeshKindCount> meshes_{};
  GLuint skyVao_ = 0, skyVbo_ = 0;
  GLuint quadVao_ = 0, quadVbo_ = 0;
  GLuint particleVao_ = 0;
  std::array<StreamSlot, kFramesInFlight> slots_{};
  int slot_ = 0;
  size_t streamUsed_ = 0;
  GLuint uiVao_ = 0, whiteTexture_ = 0;
  std::vector<UiVertex> uiVertices_;
  GLuint uiTexture_ = 0;
  bool uiClipped_ = false;
  glm::vec2 uiClipMin_{0.0f}, uiClipMax_{0.0f};
  UiDrawList uiList_;
  GlText text_;
  std::map<std::string, GLuint> sprites_;  // 0 = failed to load (not retried)
};

}  // namespace pf
