// The one translation unit that compiles stb_image_write.
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pf {

namespace {

// Both writers need this test first, because stb is given only a pointer and reads width * height
// * 4 bytes from it. Casting the width first makes the product a size_t, so a big picture does not
// overflow int. A 2 x 3 image needs at least 24 bytes; a longer buffer passes too.
bool hasPixels(const PixelBuffer& image, const std::string& path) {
  if (image.width > 0 && image.height > 0 &&
      image.rgba.size() >= static_cast<size_t>(image.width) * image.height * 4)
    return true;
  log::error("screenshot: no image to write to {}", path);
  return false;
}

}  // namespace

bool writePng(const PixelBuffer& image, const std::string& path) {
  if (!hasPixels(image, path)) return false;
  // The 4 is bytes per pixel and the last argument is the row stride, so rows must lie back to
  // back: 540 pixels wide means 2160 bytes a row.
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    log::error("screenshot: cannot write {}", path);
    return false;
  }
  return true;
}

ImageFileKind imageFileKind(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // Lower-casing makes "Shot.PNG" count as .png. The unsigned char parameter matters, since
  // tolower is undefined for a negative char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return ImageFileKind::Png;
  if (ext == ".jpg" || ext == ".jpeg") return ImageFileKind::Jpeg;
  return ImageFileKind::Unknown;
}

bool writeImage(const PixelBuffer& image, const std::string& path) {
  switch (imageFileKind(path)) {
    case ImageFileKind::Png: return writePng(image, path);
    case ImageFileKind::Jpeg:
      if (!hasPixels(image, path)) return false;
      // JPEG has no alpha, so stb ignores the fourth byte; 92 is the quality, out of 100.
      if (!stbi_write_jpg(path.c_str(), image.width, image.height, 4, image.rgba.data(), 92)) {
        log::error("screenshot: cannot write {}", path);
        return false;
      }
      return true;
    case ImageFileKind::Unknown: break;
  }
  log::error("screenshot: {} is neither .png nor .jpg; nothing written", path);
  return false;
}

}  // namespace pf
