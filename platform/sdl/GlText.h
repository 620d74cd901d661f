#pragma once
// Text to GL textures through SDL2_ttf. Each distinct (text, pixel size) is rasterised once in
// white and tinted when drawn; entries unused for a while are freed, so a counter that changes
// every frame costs one small upload per change, not a growing cache.
#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace pf {

struct TextTexture {
  GLuint texture = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels (the font's line height)
};

class GlText {
public:
  GlText() = default;
  ~GlText();
  GlText(const GlText&) = delete;
  GlText& operator=(const GlText&) = delete;

  // Opens SDL2_ttf with the font file; false (logged) when the font cannot be opened, after
  // which texts draw nothing.
  bool init(const std::string& fontPath);
  bool isReady() const { return ready_; }

  // The texture of the text at that pixel size; texture 0 for empty text or a failure.
  const TextTexture& get(const std::string& text, int pixelSize);
  // Frees textures not used since `maxIdleFrames` calls of endFrame.
  void endFrame(int maxIdleFrames = 120);

private:
  TTF_Font* font(int pixelSize);

  struct Entry {
    TextTexture tex;
    int64_t lastUsed = 0;
  };
  bool ready_ = false;
  bool ttfInited_ = false;
  std::string fontPath_;
  std::map<int, TTF_Font*> fonts_;
  std::map<std::pair<std::string, int>, Entry> cache_;
  int64_t frame_ = 0;
  TextTexture none_;
};

}  // namespace pf
