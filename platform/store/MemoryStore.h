#pragma once
// In-memory backend: unit tests, and the level inspector's working copy of a store file.
// Nothing is persisted.
#include "platform/store/KeyValueStore.h"

#include <map>

namespace pf {

class MemoryStore final : public KeyValueStore {
public:
  std::optional<Value> get(std::string_view key) const override;
  bool set(std::string_view key, const Value& value) override;
  bool hasKey(std::string_view key) const override;
  void forEach(const Visitor& visit) const override;

  size_t size() const { return rows_.size(); }

private:
  std::map<std::string, Value, std::less<>> rows_;
};

}  // namespace pf
