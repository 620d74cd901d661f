/*
 * Builds typed reads, copying and transaction scopes on top of the get, set, forEach and
 * commitTransaction that a backend supplies. The typed getters go through typed(), which answers
 * nullopt for a missing key or another type, leaving the getter to fill in the default. store()
 * returns the installed store or a built-in one. setStore() keeps a raw pointer, so an installed
 * store must be replaced before it is destroyed.
 */
#include "platform/store/KeyValueStore.h"

#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"

namespace pf {

const char* typeName(ValueType t) {
  switch (t) {
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::String: return "string";
  }
  return "unknown";
}

template <typename T>
constexpr ValueType typeFor() {
  if constexpr (std::is_same_v<T, int32_t>) return ValueType::Int;
  else if constexpr (std::is_same_v<T, float>) return ValueType::Float;
  else return ValueType::String;
}

template <typename T>
std::optional<T> KeyValueStore::typed(std::string_view key) const {
  std::optional<Value> v = get(key);
  if (!v) return std::nullopt;
  if (T* t = std::get_if<T>(&*v)) return std::move(*t);
  if (mismatchLogged_.emplace(key).second) {
    log::debug("store: key '{}' holds {}, read as {}; using the default", key,
               typeName(typeOf(*v)), typeName(typeFor<T>()));
  }
  return std::nullopt;
}

int32_t KeyValueStore::getInt(std::string_view key, int32_t def) const {
  return typed<int32_t>(key).value_or(def);
}

float KeyValueStore::getFloat(std::string_view key, float def) const {
  return typed<float>(key).value_or(def);
}

std::string KeyValueStore::getString(std::string_view key, std::string_view def) const {
  std::optional<std::string> s = typed<std::string>(key);
  return s ? std::move(*s) : std::string(def);
}

std::vector<std::pair<std::string, Value>> KeyValueStore::snapshot() const {
  std::vector<std::pair<std::string, Value>> rows;
  forEach([&](const std::string& k, const Value& v) { rows.emplace_back(k, v); });
  return rows;
}

bool KeyValueStore::copyFrom(const KeyValueStore& other) {
  // set() stands left of && below, so one failed write does not stop the remaining rows from being
  // tried.
  bool ok = true;
  // Snapshot first: copying a store into itself must not visit rows it is rewriting.
  for (auto& [k, v] : other.snapshot()) ok = set(k, v) && ok;
  return ok;
}

bool KeyValueStore::endTransaction() {
  if (transactionDepth_ <= 0) return true;  // unbalanced end: nothing is open
  // With two nested scopes the depth goes 2, 1, 0: the first end returns true without committing,
  // the second commits.
  if (--transactionDepth_ > 0) return true;
  return commitTransaction();
}

namespace {
KeyValueStore* g_current = nullptr;
MemoryStore& builtin() {
  static MemoryStore s;
  return s;
}
}  // namespace

KeyValueStore& store() { return g_current ? *g_current : builtin(); }
void setStore(KeyValueStore* s) { g_current = s; }

}  // namespace pf
