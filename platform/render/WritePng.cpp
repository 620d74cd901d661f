// The one translation unit that compiles stb_image_write.
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace pf {

bool writePng(const PixelBuffer& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
    log::error("screenshot: no image to write to {}", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    log::error("screenshot: cannot write {}", path);
    return false;
  }
  return true;
}

}  // namespace pf
