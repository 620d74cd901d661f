// The window's sprite loader: the renderer keeps each texture it uploads, so the decoded
// pixels must not stay behind in the resource cache as a second copy of every UI picture.
#include "app/PictureWindow.h"
#include "platform/resource/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SpriteLoader, HandsTheRendererThePixelsAndKeepsNoCopy) {
  pf::Resources resources(pf::defaultAssetsRoot());
  pf::WindowRunnerDef def;
  app::loadSpritesFrom(resources, def);
  ASSERT_TRUE(def.renderer.loadSprite);

  pf::PixelBuffer pixels;
  ASSERT_TRUE(def.renderer.loadSprite("UI/Confetti", pixels));
  EXPECT_EQ(pixels.width, 512);
  EXPECT_EQ(pixels.height, 256);
  EXPECT_EQ(pixels.rgba.size(), size_t{512} * 256 * 4);
  EXPECT_EQ(resources.cachedImageBytes(), 0u);

  // The same picture through the cache is the same pixels: nothing is lost by skipping it.
  const pf::Image* cached = resources.loadImage("UI/Confetti");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->rgba, pixels.rgba);
  EXPECT_EQ(resources.cachedImageBytes(), cached->rgba.size());
}

TEST(SpriteLoader, AMissingPictureIsRefusedAndNotCached) {
  pf::Resources resources(pf::defaultAssetsRoot());
  pf::WindowRunnerDef def;
  app::loadSpritesFrom(resources, def);
  pf::PixelBuffer pixels;
  EXPECT_FALSE(def.renderer.loadSprite("UI/NoSuchPicture", pixels));
  EXPECT_EQ(pixels.width, 0);
  EXPECT_TRUE(pixels.rgba.empty());
  EXPECT_FALSE(def.renderer.loadSprite("../outside", pixels));
  EXPECT_EQ(resources.cachedImageBytes(), 0u);
}

}  // namespace
