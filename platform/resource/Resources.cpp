/*
 * Turns resource paths into files under one assets root and loads them as templates, text,
 * pictures or JSON documents. A load call goes through cached, which on a miss runs the loader it
 * is given and keeps the result, failures included, until clearCache. Loaders get their file from
 * locate, which checks the path's form first and then where the file really lies; pictures named
 * with the cached-picture prefix take a separate way in. One process-wide instance is made on
 * first use by resources() or put in place by setResourcesRoot.
 */
#include "platform/resource/Resources.h"

#include "platform/core/Log.h"
#include "platform/core/JsonDepth.h"
#include "platform/resource/ResourcePath.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeinfo>

namespace pf {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so root /a/assets holds /a/assets/x.png but not
// /a/assets2/x.png, which a plain text prefix test would let in. The root itself does not count as
// under itself. Both paths must be canonical, since ".." would be compared as an ordinary
// component.
bool isUnder(const fs::path& canonicalFile, const fs::path& canonicalRoot) {
  auto [r, f] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalFile.begin(),
                              canonicalFile.end());
  return r == canonicalRoot.end() && f != canonicalFile.end();
}

// Binary mode keeps the bytes as they are on disk. An empty file gives an empty string; only a
// file that cannot be opened gives nullopt.
std::optional<std::string> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parses JSON with the position of a syntax error in the message. The nesting is measured
// first: the parser itself copes, but every later walk over the document recurses.
std::optional<nlohmann::json> parseJson(const std::string& text, const fs::path& file, std::string& error) {
  if (jsonNestingDepth(text) > kMaxJsonDepth) {
    error = fmt::format("{}: JSON nests deeper than {} levels", file.string(), kMaxJsonDepth);
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = fmt::format("{}: malformed JSON at byte {}: {}", file.string(), e.byte, e.what());
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    // Not a syntax error but still the library's refusal (a number past double's range).
    error = fmt::format("{}: unreadable JSON: {}", file.string(), e.what());
    return std::nullopt;
  }
}

}  // namespace

Resources::Resources(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> Resources::locate(std::string_view resourcePath, std::string_view ext,
                                          std::string* error) const {
  std::string why;
  if (!isSafeResourcePath(resourcePath, &why)) {
    if (error) *error = fmt::format("resource path '{}' rejected: {}", resourcePath, why);
    return std::nullopt;
  }
  fs::path file = root_ / (std::string(resourcePath) + std::string(ext));
  std::error_code ec;
  // This test follows symlinks, so a link to a file elsewhere passes here and is caught by the
  // canonical comparison below.
  if (!fs::is_regular_file(file, ec)) {
    if (error) *error = fmt::format("{}: no such resource", file.string());
    return std::nullopt;
  }
  // A symlink inside assets/ may still point elsewhere: compare canonical paths.
  fs::path canonRoot = fs::canonical(root_, ec);
  if (ec) {
    if (error) *error = fmt::format("assets root {} not found", root_.string());
    return std::nullopt;
  }
  fs::path canonFile = fs::canonical(file, ec);
  if (ec || !isUnder(canonFile, canonRoot)) {
    if (error) *error = fmt::format("{}: resolves outside the assets folder", file.string());
    return std::nullopt;
  }
  return canonFile;
}

// A failed load is stored as a null pointer, so later calls return null without touching the disk,
// even if the file has appeared since. Values sit behind unique_ptr, so returned pointers survive
// further loads.
template <typename T, typename Load>
const T* Resources::cached(std::map<std::string, std::unique_ptr<T>, std::less<>>& cache,
                           std::string_view path, Load&& load) {
  if (auto it = cache.find(path); it != cache.end()) {
    // A repeated failure puts its own message back, as lastError_ may by now describe another
    // resource. The type name is part of the key because all caches share failures_: one path can
    // fail as text and load as a picture.
    if (!it->second) lastError_ = failures_[typeid(T).name() + std::string(":") + std::string(path)];
    return it->second.get();
  }
  std::string error;
  std::unique_ptr<T> value = load(error);
  if (!value) {
    lastError_ = error;
    failures_[typeid(T).name() + std::string(":") + std::string(path)] = error;
    log::error("resource: {}", error);
  }
  // Taken before the move below, which leaves value null.
  const T* out = value.get();
  cache.emplace(std::string(path), std::move(value));  // failures cached: logged once
  return out;
}

std::optional<std::string> Resources::readResource(std::string_view path, std::string_view ext,
                                                   std::optional<fs::path>& file, std::string& error) const {
  file = locate(path, ext, &error);
  if (!file) return std::nullopt;
  std::error_code ec;
  // Checked before reading, so an oversized file is never pulled into memory. If the size cannot
  // be had, the test is skipped and readFile decides.
  if (const auto size = fs::file_size(*file, ec); !ec && size > kMaxResourceBytes) {
    error = fmt::format("{}: {} bytes, more than the {} a resource may hold", file->string(), size,
                        kMaxResourceBytes);
    return std::nullopt;
  }
  auto text = readFile(*file);
  if (!text) error = fmt::format("{}: cannot be read", file->string());
  return text;
}

const Template* Resources::loadTemplate(std::string_view path) {
  return cached(templates_, path, [&](std::string& error) -> std::unique_ptr<Template> {
    std::optional<fs::path> file;
    auto text = readResource(path, ".json", file, error);
    if (!text) return nullptr;
    std::vector<std::string> errors;
    auto t = parseTemplateText(*text, std::string(path), file->string(), errors);
    if (!t) {
      // Relies on parseTemplateText leaving at least one error whenever it returns nothing. The
      // rest are joined on, one per line.
      error = errors.front();
      for (size_t i = 1; i < errors.size(); ++i) error += "\n" + errors[i];
      return nullptr;
    }
    return std::make_unique<Template>(std::move(*t));
  });
}

const std::string* Resources::loadText(std::string_view path) {
  return cached(texts_, path, [&](std::string& error) -> std::unique_ptr<std::string> {
    std::optional<fs::path> file;
    auto text = readResource(path, ".txt", file, error);
    if (!text) return nullptr;
    return std::make_unique<std::string>(std::move(*text));
  });
}

// Decodes a PNG or JPEG file into RGBA rows; shown names the file in the error.
static bool decodePicture(const std::filesystem::path& file, const std::string& shown, Image& out,
                          std::string* error) {
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count and
  // is not used.
  unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!pixels) {
    if (error) *error = fmt::format("{}: not a readable picture ({})", shown, stbi_failure_reason());
    return false;
  }
  out.width = w;
  out.height = h;
  // The cast comes first so that the whole product is computed in size_t. The copy must be made
  // before stb's buffer is freed.
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

bool readCachedPicture(const std::filesystem::path& file, Image& out, std::string* error) {
  const std::string name = file.filename().string();
  // The name must be "image_", 64 hex digits and ".dat": 6 + 64 + 4 = 74 characters, with the
  // digits at 6 to 69. The length is tested first because substr(70) throws on a shorter name.
  bool named = name.size() == 6 + 64 + 4 && name.rfind("image_", 0) == 0 && name.substr(70) == ".dat";
  for (size_t i = 6; named && i < 70; ++i) named = std::isxdigit(static_cast<unsigned char>(name[i])) != 0;
  if (!named) {
    if (error) *error = fmt::format("{}: not a cached picture", name.substr(0, 80));
    return false;
  }
  return decodePicture(file, name, out, error);
}

bool Resources::readImage(std::string_view path, Image& out, std::string* error) const {
  if (path.substr(0, kCachedPicturePrefix.size()) == kCachedPicturePrefix)
    return readCachedPicture(std::filesystem::path(path.substr(kCachedPicturePrefix.size())), out, error);
  std::string why;
  std::optional<fs::path> file;
  // PNG wins when both files exist. When neither does, why holds the message of the last try, the
  // .jpg one.
  for (const char* ext : {".png", ".jpg"})
    if ((file = locate(path, ext, &why))) break;
  if (!file) {
    if (error) *error = why;
    return false;
  }
  return decodePicture(*file, file->string(), out, error);
}

const Image* Resources::loadImage(std::string_view path) {
  return cached(images_, path, [&](std::string& error) -> std::unique_ptr<Image> {
    auto img = std::make_unique<Image>();
    if (!readImage(path, *img, &error)) return nullptr;
    return img;
  });
}

size_t Resources::cachedImageBytes() const {
  // Counts pixel bytes only; failed loads are null entries and are passed over.
  size_t bytes = 0;
  for (const auto& [path, img] : images_)
    if (img) bytes += img->rgba.size();
  return bytes;
}

// Kept apart from templates_, though both read .json: a path loaded both ways is read and parsed
// twice.
const nlohmann::json* Resources::loadJson(std::string_view path) {
  return cached(documents_, path, [&](std::string& error) -> std::unique_ptr<nlohmann::json> {
    std::optional<fs::path> file;
    auto text = readResource(path, ".json", file, error);
    if (!text) return nullptr;
    auto doc = parseJson(*text, *file, error);
    if (!doc) return nullptr;
    return std::make_unique<nlohmann::json>(std::move(*doc));
  });
}

// Returns the file's path, not its contents, and caches nothing, so a missing sound is logged at
// each call. The message is that of the last extension tried.
std::optional<fs::path> Resources::soundFile(std::string_view path) const {
  std::string error;
  for (const char* ext : {".wav", ".ogg", ".mp3"})
    if (auto f = locate(path, ext, &error)) return f;
  log::warn("resource: sound '{}': {}", path, error);
  return std::nullopt;
}

std::vector<std::string> Resources::list(std::string_view folder, std::string_view ext) const {
  std::vector<std::string> out;
  std::error_code ec;
  fs::path base = folder.empty() ? root_ : root_ / std::string(folder);
  if (!fs::is_directory(base, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ext) continue;
    // Lexical: a symlink is listed under its own name, so a link out of the folder is
    // reported as itself rather than as the (cut) name of what it points to.
    fs::path rel = it->path().lexically_relative(root_);
    if (rel.empty()) continue;
    // Names are relative to the root, not to folder, and lose their extension: Skin/Icon/head7.png
    // becomes "Skin/Icon/head7", the form the load methods take.
    std::string s = rel.generic_string();
    out.push_back(s.substr(0, s.size() - ext.size()));
  }
  // Directory iteration has no set order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Destroys the loaded values, so pointers handed out by the load methods dangle afterwards. Failed
// paths are tried afresh on their next load.
void Resources::clearCache() {
  templates_.clear();
  texts_.clear();
  images_.clear();
  documents_.clear();
  failures_.clear();
}

fs::path defaultAssetsRoot() {
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("STAMPEDE_ASSETS"); env && *env) return env;
#ifdef STAMPEDE_ASSETS_DIR
  return STAMPEDE_ASSETS_DIR;
#else
  // This file is platform/resource/Resources.cpp in the source tree; assets/ sits at its top.
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
#endif
}

namespace {
std::unique_ptr<Resources>& processResources() {
  static std::unique_ptr<Resources> r;
  return r;
}
}  // namespace

Resources& resources() {
  auto& r = processResources();
  if (!r) r = std::make_unique<Resources>(defaultAssetsRoot());
  return *r;
}

// Destroys the previous instance with its caches, so references from resources() and pointers from
// its load methods must not be used after this call.
void setResourcesRoot(fs::path root) { processResources() = std::make_unique<Resources>(std::move(root)); }

}  // namespace pf
