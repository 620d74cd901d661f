#pragma once
// Checks that turn untrusted names into resource paths. Every path that reaches the file
// system goes through isSafeResourcePath; names from the store or remote data (outfit items)
// must also match their own pattern first, so "head7/../../x" never becomes a path.
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// A resource path is relative to the assets root: segments of [A-Za-z0-9_ .-] joined by '/',
// no empty, "." or ".." segment, no leading '/', no backslash, at most 200 characters.
// On failure *why (when given) says which rule was broken.
bool isSafeResourcePath(std::string_view path, std::string* why = nullptr);

// Outfit item names: "head" followed by one or two digits ("head0" means none).
bool isOutfitItemName(std::string_view name);

// "Skin/" + item and "Skin/Icon/" + item, or nullopt (with a log line) for a name that does not
// match the outfit item pattern.
std::optional<std::string> outfitModelPath(std::string_view item);
std::optional<std::string> outfitIconPath(std::string_view item);

}  // namespace pf
