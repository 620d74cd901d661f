#include "platform/scene/SharedText.h"

#include <mutex>
#include <unordered_set>

namespace pf {

namespace {
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace

const std::string* sharedText(std::string_view text) {
  // The empty text is the name of many objects made in code: no lock for it.
  static const std::string empty;
  if (text.empty()) return &empty;
  // Node-based, so a text's address stays put while the set grows. Leaked on purpose: objects
  // of static scenes may read their names while other statics are torn down.
  static auto* texts = new std::unordered_set<std::string, TextHash, std::equal_to<>>();
  static std::mutex lock;
  std::lock_guard guard(lock);
  auto it = texts->find(text);
  if (it == texts->end()) it = texts->emplace(text).first;
  return &*it;
}

}  // namespace pf
