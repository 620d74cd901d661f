/*
 * Decides by plain scans whether a string may be a resource path or an outfit item name, and
 * builds the outfit paths. It keeps no state and never touches the disk, so a path that passes may
 * still name no file. itemPath tests the name before joining it to the prefix.
 */
#include "platform/resource/ResourcePath.h"

#include "platform/core/Log.h"

namespace pf {

namespace {

constexpr size_t kMaxPathLength = 200;

// Always returns false, so a check can set the reason and leave in one statement.
bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool allowedChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '/' || c == ' ' || c == '-' || c == '.';
}

std::optional<std::string> itemPath(std::string_view prefix, std::string_view item) {
  if (!isOutfitItemName(item)) {
    log::warn("resource: outfit item name '{}' rejected (expected head + 1-2 digits)", item);
    return std::nullopt;
  }
  return std::string(prefix) + std::string(item);
}

}  // namespace

bool isSafeResourcePath(std::string_view path, std::string* why) {
  if (path.empty()) return fail(why, "empty path");
  if (path.size() > kMaxPathLength) return fail(why, "path longer than 200 characters");
  if (path.front() == '/') return fail(why, "absolute path");
  for (char c : path) {
    if (c == '\\') return fail(why, "backslash in path");
    if (!allowedChar(c)) return fail(why, "character outside [A-Za-z0-9_/ .-]");
  }
  size_t start = 0;
  // The <= gives a trailing slash one more round: for "a/" start reaches 2, the size, and the
  // empty segment is refused. Without a trailing slash, start ends at size + 1 and the loop stops.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view seg = path.substr(start, slash - start);
    if (seg.empty()) return fail(why, "empty path segment");
    if (seg == "." || seg == "..") return fail(why, "'.' or '..' segment");
    start = slash + 1;
  }
  return true;
}

bool isOutfitItemName(std::string_view name) {
  // ^head[0-9]{1,2}$ without a regex engine on the path of every equip.
  if (name.size() < 5 || name.size() > 6 || name.substr(0, 4) != "head") return false;
  for (char c : name.substr(4))
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::string> outfitModelPath(std::string_view item) { return itemPath("Skin/", item); }
std::optional<std::string> outfitIconPath(std::string_view item) { return itemPath("Skin/Icon/", item); }

}  // namespace pf
