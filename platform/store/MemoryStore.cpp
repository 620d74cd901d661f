/*
 * Holds the values in a sorted map, which gives forEach its key order; set() reports success for
 * new and existing keys alike.
 */
#include "platform/store/MemoryStore.h"

namespace pf {

std::optional<Value> MemoryStore::get(std::string_view key) const {
  auto it = rows_.find(key);
  if (it == rows_.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::set(std::string_view key, const Value& value) {
  // The map's transparent comparator looks up a string_view directly, so a key string is built
  // only for a new key.
  auto it = rows_.find(key);
  if (it == rows_.end())
    rows_.emplace(std::string(key), value);
  else
    it->second = value;
  return true;
}

bool MemoryStore::hasKey(std::string_view key) const { return rows_.find(key) != rows_.end(); }

void MemoryStore::forEach(const Visitor& visit) const {
  // Copy so that the visitor may write to this store.
  auto rows = rows_;
  for (auto& [k, v] : rows) visit(k, v);
}

}  // namespace pf
