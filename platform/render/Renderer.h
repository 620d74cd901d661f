#pragma once
// The narrow interface the app draws through; the GL ES backend lives in platform/sdl. One
// frame is beginFrame -> drawScene -> drawUI -> endFrame; readPixels may follow endFrame
// (screenshots, tests) and returns the frame just drawn.
#include "platform/render/CameraView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

class Scene;

// A frame read back from the renderer: RGBA8, rows from the top.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct RenderStats {
  int drawCalls = 0;      // GL draw calls issued this frame (3D, shadows, particles, UI)
  int sceneDrawCalls = 0;  // of which the instanced mesh batches
  int instances = 0;      // mesh instances drawn
  int64_t triangles = 0;  // of those instances, their meshes' triangles
  int shadowBlobs = 0;
  int particles = 0;
  int uiElements = 0;
  int culled = 0;         // renderers skipped beyond the fog
};


class Renderer {
public:
  virtual ~Renderer() = default;

  // Starts a frame of the given drawable size in pixels.
  virtual void beginFrame(int width, int height) = 0;
  // Draws the scene's active mesh renderers, shadows and particles from the camera.
  virtual void drawScene(const Scene& scene, const CameraView& camera) = 0;
  // Draws the scene's UI widgets in screen space (origin bottom-left, pixels) over the 3D view,
  // then the overlay text when one is set (frame-time display).
  virtual void drawUI(const Scene& scene) = 0;
  virtual void endFrame() = 0;
  // The frame just drawn as RGBA8, rows from the top; call after endFrame and before the
  // window presents. False (and an empty image) when the backend cannot read back.
  virtual bool readPixels(PixelBuffer& out) = 0;

  virtual const RenderStats& stats() const = 0;

  // Text drawn over everything near the bottom-left corner (the F1 frame-time display);
  // empty for none.
  std::string overlayText;
};

// Writes an image as PNG; false (with a log line) when the file cannot be written.
bool writePng(const PixelBuffer& image, const std::string& path);

// Picture files the game can write, told by the name's extension (any case).
enum class ImageFileKind { Unknown, Png, Jpeg };
ImageFileKind imageFileKind(const std::string& path);  // .png; .jpg or .jpeg
// Writes PNG or JPEG (quality 92, alpha dropped) by the name's extension; false (with a log
// line) for another extension or when the file cannot be written.
bool writeImage(const PixelBuffer& image, const std::string& path);

}  // namespace pf
