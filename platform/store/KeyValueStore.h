#pragma once
// The local key/value store: 32-bit ints, floats and strings under string keys, one typed
// value per key. Reads never fail (a missing key yields the caller's default); every write
// goes straight to the backend, which persists it by itself (there is no save call).
//
// Transactions: the writes of one outcome (a win, a purchase) belong together, so a kill
// between two of them must not leave half of them on disk. Open a StoreTransaction around
// them; every write inside commits at once when the outermost scope ends. Scopes nest (an
// inner scope joins the outer one), so a helper that groups its own writes can be called from
// inside a larger outcome:
//
//   {
//     pf::StoreTransaction tx;         // on pf::store()
//     GameRes::Level(GameRes::Level() + 1);
//     PlayerPrefsUtil::MemMapgen("");
//   }                                  // one commit: both or neither survive a kill
//
// Reads inside a scope see its writes at once.
//
// Backends: MemoryStore (tests, the inspector's working copy) and SqliteStore (the game's
// file). The game reads and writes through pf::store(), the process-wide current store.
// All access happens on the main loop; stores are not synchronised.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace pf {

// Stored as the row's type column, so the numbers are part of the file format.
enum class ValueType : int { Int = 0, Float = 1, String = 2 };

using Value = std::variant<int32_t, float, std::string>;

inline ValueType typeOf(const Value& v) { return static_cast<ValueType>(v.index()); }
const char* typeName(ValueType t);

class KeyValueStore {
public:
  using Visitor = std::function<void(const std::string& key, const Value& value)>;

  virtual ~KeyValueStore() = default;
  KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Raw access, implemented by each backend.
  virtual std::optional<Value> get(std::string_view key) const = 0;
  // Replaces the key's value and type. Returns true once the write is durable (for a file
  // backend: committed); false means it was not stored (logged by the backend).
  virtual bool set(std::string_view key, const Value& value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  // Visits every key in key order. The visitor sees a snapshot taken before the first call,
  // so it may write to this store or another.
  virtual void forEach(const Visitor& visit) const = 0;

  // Typed access. Reading a key that holds another type yields the default (logged once per
  // key at debug level): the readers of a key all agree on its type, so a mismatch means an
  // old or foreign value, and the reader's default is the safe answer.
  int32_t getInt(std::string_view key, int32_t def) const;
  float getFloat(std::string_view key, float def) const;
  std::string getString(std::string_view key, std::string_view def) const;
  bool setInt(std::string_view key, int32_t v) { return set(key, Value{v}); }
  bool setFloat(std::string_view key, float v) { return set(key, Value{v}); }
  bool setString(std::string_view key, std::string_view v) { return set(key, Value{std::string(v)}); }

  // False while writes do not reach the disk (a read-only folder, a full disk, a file locked
  // or written by a newer game): the session goes on in memory and the player should be told
  // that progress cannot be saved. The backend keeps trying to save (see SqliteStore).
  virtual bool canSave() const { return true; }

  // Transaction scopes; use StoreTransaction rather than calling these in pairs.
  void beginTransaction() { ++transactionDepth_; }
  // Ends one scope; the outermost commits. Returns false when that commit did not reach disk.
  bool endTransaction();
  bool inTransaction() const { return transactionDepth_ > 0; }

  std::vector<std::pair<std::string, Value>> snapshot() const;
  // Writes every key of other into this store (keys only here are kept). Returns false when
  // any write failed.
  bool copyFrom(const KeyValueStore& other);

protected:
  // Makes every write since the outermost begin durable at once. Backends that write straight
  // through (memory) have nothing to do.
  virtual bool commitTransaction() { return true; }

private:
  template <typename T>
  std::optional<T> typed(std::string_view key) const;

  mutable std::unordered_set<std::string> mismatchLogged_;
  int transactionDepth_ = 0;
};

// The process-wide current store. Defaults to a built-in in-memory store so that code and
// tests run without setup. setStore does not take ownership; nullptr restores the default.
KeyValueStore& store();
void setStore(KeyValueStore* s);

// RAII transaction scope (see the top of this file). Holds the store it was opened on, so a
// later setStore does not move the commit elsewhere. Main loop only, like the store.
class StoreTransaction {
public:
  explicit StoreTransaction(KeyValueStore& s = store()) : store_(&s) { store_->beginTransaction(); }
  ~StoreTransaction() { commit(); }
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;

  // Ends the scope now. For the outermost scope: true once every write of it is on disk; an
  // inner scope answers true (its writes commit with the outer one).
  bool commit() {
    if (!store_) return ok_;
    ok_ = store_->endTransaction();
    store_ = nullptr;
    return ok_;
  }

private:
  KeyValueStore* store_;
  bool ok_ = true;
};

}  // namespace pf
