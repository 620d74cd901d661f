#include "platform/scene/SharedText.h"

#include <array>
#include <cstdint>
#include <cstring>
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
  // A level or a crowd names its objects from the same few template strings again and again:
  // the last answer for each source address, checked against the text itself (so a reused
  // address only misses), spares the lock and the hash.
  struct Recent {
    const char* from;  // compared, never read
    const std::string* text;
  };
  thread_local std::array<Recent, 256> recent;  // zeroed: no initialiser to run on each use
  Recent& r = recent[(reinterpret_cast<uintptr_t>(text.data()) >> 3 ^ text.size()) & (recent.size() - 1)];
  if (r.from == text.data() && r.text->size() == text.size() &&
      std::memcmp(r.text->data(), text.data(), text.size()) == 0)
    return r.text;
  // Node-based, so a text's address stays put while the set grows. Leaked on purpose: objects
  // of static scenes may read their names while other statics are torn down.
  static auto* texts = new std::unordered_set<std::string, TextHash, std::equal_to<>>();
  static std::mutex lock;
  const std::string* found;
  {
    std::lock_guard guard(lock);
    auto it = texts->find(text);
    if (it == texts->end()) it = texts->emplace(text).first;
    found = &*it;
  }
  r = {text.data(), found};
  return found;
}

}  // namespace pf
