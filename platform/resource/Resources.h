#pragma once
// Loads game resources by resource path ("Modules/Jump_01", "LevelConfig/Level12") from the
// assets folder and caches them for the life of the Resources object: track rebuilds after a
// death reload nothing. Main loop only (no locking).
//
// File kinds, by extension added to the resource path:
//   templates      .json  (platform/template/Template.h)
//   text           .txt
//   pictures       .png / .jpg (decoded to RGBA8)
//   sound clips    .wav / .ogg / .mp3 (only located; the audio backend decodes)
//   JSON documents .json  (animation clips and controllers)
// A missing, unsafe, oversized (kMaxResourceBytes) or too deeply nested (kMaxJsonDepth)
// resource, or a malformed one, yields nullptr / nullopt plus one log line naming the
// file (and, for documents, the field); the failure is cached too, so it is logged once.
// Nothing outside the root can be opened: paths are checked lexically (ResourcePath.h) and the
// resolved file's canonical path (symlinks followed) must stay under the canonical root.
#include "platform/template/Template.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A text or JSON resource larger than this is refused unread (content files are kilobytes; a
// runaway file must not be read whole into memory).
inline constexpr uintmax_t kMaxResourceBytes = 16u << 20;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// A sprite named this prefix + a file path is a picture downloaded into the data folder's
// picture cache ("image_" + 64 hex digits + ".dat"), not an asset. Any other file name is
// refused, so a sprite name can only ever reach a cached download.
inline constexpr std::string_view kCachedPicturePrefix = "cached:";
// Decodes the cached picture at file (PNG or JPEG); false, with *error saying why.
bool readCachedPicture(const std::filesystem::path& file, Image& out, std::string* error = nullptr);

class Resources {
public:
  explicit Resources(std::filesystem::path root);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // The file behind resourcePath + ext, or nullopt when the path is unsafe, the file is missing
  // or it escapes the root. *error (when given) says why.
  std::optional<std::filesystem::path> locate(std::string_view resourcePath, std::string_view ext,
                                              std::string* error = nullptr) const;
  bool exists(std::string_view resourcePath, std::string_view ext) const {
    return locate(resourcePath, ext).has_value();
  }

  const Template* loadTemplate(std::string_view path);
  const std::string* loadText(std::string_view path);
  const Image* loadImage(std::string_view path);
  // Decodes a picture without caching it, for a caller that keeps its own copy (the renderer
  // keeps the texture, so holding the pixels here as well would only double them). False,
  // with *error saying why, when there is no readable picture at path. A cached download
  // (kCachedPicturePrefix) is read from its file.
  bool readImage(std::string_view path, Image& out, std::string* error = nullptr) const;
  const nlohmann::json* loadJson(std::string_view path);
  std::optional<std::filesystem::path> soundFile(std::string_view path) const;

  // The text of resourcePath + ext; file is where it was found (when it was).
  std::optional<std::string> readResource(std::string_view resourcePath, std::string_view ext,
                                          std::optional<std::filesystem::path>& file,
                                          std::string& error) const;

  // Why the last failed load failed (file and field), for tools and tests.
  const std::string& lastError() const { return lastError_; }

  // Resource paths (without extension) of every file with extension ext under folder ("" for
  // all), sorted. For tools that walk the content.
  std::vector<std::string> list(std::string_view folder, std::string_view ext) const;

  void clearCache();
  // Bytes of decoded pictures the cache holds.
  size_t cachedImageBytes() const;

private:
  template <typename T, typename Load>
  const T* cached(std::map<std::string, std::unique_ptr<T>, std::less<>>& cache, std::string_view path,
                  Load&& load);

  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::map<std::string, std::unique_ptr<std::string>, std::less<>> texts_;
  std::map<std::string, std::unique_ptr<Image>, std::less<>> images_;
  std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> documents_;
  std::map<std::string, std::string> failures_;  // kind:path -> why, for lastError() on a cached miss
  std::string lastError_;
};

// The assets folder used when nothing else is said: $STAMPEDE_ASSETS when set, else the source
// tree's assets/ folder.
std::filesystem::path defaultAssetsRoot();

// The process's resources, rooted at defaultAssetsRoot() unless setResourcesRoot() was called.
// Game code that loads by path ("BattleEndGame", "Skin/head7") uses this one.
Resources& resources();
// Replaces the process's resources (and so empties its cache); for --assets and tests.
void setResourcesRoot(std::filesystem::path root);

}  // namespace pf
