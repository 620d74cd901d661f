/*
 * Turns strings into white GL textures and keeps them for reuse. get() looks up the text and size
 * in a cache and, on a miss, takes a font from font(), rasterises the text and uploads it. Each
 * use stamps the entry with the frame number, which endFrame() advances and compares to evict idle
 * entries. Until init() has succeeded, get() hands back the empty texture.
 */
#include "platform/sdl/GlText.h"

#include "platform/core/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace pf {

// The GL context must still be current here for the textures to be freed. Fonts are closed before
// TTF_Quit, while the library is still running.
GlText::~GlText() {
  for (auto& [key, e] : cache_) glDeleteTextures(1, &e.tex.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  if (ttfInited_) TTF_Quit();
}

bool GlText::init(const std::string& fontPath) {
  if (!ttfInited_) {
    if (TTF_Init() != 0) {
      log::error("render: SDL2_ttf does not start ({}); texts are not drawn", TTF_GetError());
      return false;
    }
    ttfInited_ = true;
  }
  fontPath_ = fontPath;
  ready_ = font(16) != nullptr;
  if (!ready_)
    log::error("render: font {} cannot be opened; texts are not drawn", fontPath);
  else
    log::info("render: font {}", fontPath);
  return ready_;
}

// One font is kept open per clamped size, so requests for 2 and 4 share size 4. A failed open is
// not stored, and the next call tries again.
TTF_Font* GlText::font(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 512);
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (f) fonts_[pixelSize] = f;
  return f;
}

// The reference stays valid until endFrame() evicts the entry, as inserting into a map does not
// move its other nodes.
const TextTexture& GlText::get(const std::string& text, int pixelSize) {
  if (!ready_ || text.empty()) return none_;
  auto key = std::make_pair(text, pixelSize);
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second.lastUsed = frame_;
    return it->second.tex;
  }
  TTF_Font* f = font(pixelSize);
  if (!f) return none_;
  SDL_Surface* raw = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!raw) return none_;
  // ABGR8888 is R, G, B, A in memory on little-endian machines: what GL_RGBA reads.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return none_;
  Entry e;
  e.lastUsed = frame_;
  e.tex.width = rgba->w;
  e.tex.height = rgba->h;
  glGenTextures(1, &e.tex.texture);
  glBindTexture(GL_TEXTURE_2D, e.tex.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The surface pitch is a multiple of 4 bytes for 32-bit pixels, so rows are contiguous.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->pixels);
  // Only level 0 is uploaded, and GL's default minifying filter would need mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  SDL_FreeSurface(rgba);
  return cache_.emplace(key, e).first->second.tex;
}

void GlText::endFrame(int maxIdleFrames) {
  ++frame_;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // With a limit of 120, an entry last used at frame 10 goes when the count reaches 131.
    if (frame_ - it->second.lastUsed > maxIdleFrames) {
      glDeleteTextures(1, &it->second.tex.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pf
