#pragma once
// What every window of the executable shares: UI pictures loaded from the assets (the
// resources must outlive the renderer that uploads them), and the hidden fixed-step window the
// picture commands render through, so the same command gives the same picture.
#include "platform/resource/Resources.h"
#include "platform/sdl/WindowRunner.h"

#include <string>

namespace app {

inline void loadSpritesFrom(pf::Resources& resources, pf::WindowRunnerDef& def) {
  def.renderer.loadSprite = [&resources](const std::string& path, pf::PixelBuffer& out) {
    const pf::Image* img = resources.loadImage(path);
    if (!img) return false;
    out.width = img->width;
    out.height = img->height;
    out.rgba = img->rgba;
    return true;
  };
}

inline pf::WindowRunnerDef pictureWindow(pf::Resources& resources, int width, int height) {
  pf::WindowRunnerDef def;
  loadSpritesFrom(resources, def);
  def.window.width = width;
  def.window.height = height;
  def.window.hidden = true;
  def.window.vsync = false;
  def.fixedStepSec = 1.0f / 60.0f;
  return def;
}

}  // namespace app
