#include "platform/store/SqliteStore.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <unistd.h>

namespace pf {
namespace fs = std::filesystem;

namespace {

// 'STMP' in the file header marks the file as ours; a SQLite file without it is foreign.
constexpr int kApplicationId = 0x53544d50;
constexpr int kFormatVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1398033744;"  // kApplicationId
    "PRAGMA user_version = 1;"             // kFormatVersion
    "COMMIT;";
static_assert(kApplicationId == 1398033744);

constexpr const char* kSqlGet = "SELECT type, value FROM kv WHERE key = ?1";
constexpr const char* kSqlHas = "SELECT 1 FROM kv WHERE key = ?1";
constexpr const char* kSqlSet = "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kSqlAll = "SELECT key, type, value FROM kv ORDER BY key";

// How a probe of the file ended.
enum class Probe { Ok, Empty, NotAStore, NewerFormat, IoError };

bool isDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string utcStamp(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __EMSCRIPTEN__
  // The browser's file system has neither renameat2 nor hard links; the tab is the only
  // process that sees it, so looking before renaming leaves no one to race with.
  if (::access(to.c_str(), F_OK) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
#endif
}

}  // namespace

struct SqliteStore::Impl {
  fs::path path;
  bool readOnly = false;
  sqlite3* db = nullptr;
  sqlite3_stmt* getStmt = nullptr;
  sqlite3_stmt* hasStmt = nullptr;
  sqlite3_stmt* setStmt = nullptr;
  sqlite3_stmt* allStmt = nullptr;
  mutable bool readErrorLogged = false;
  mutable bool writeRefusalLogged = false;
  mutable std::unordered_set<int> badTypeLogged;

  ~Impl() { closeDb(); }

  void closeDb() {
    for (sqlite3_stmt** s : {&getStmt, &hasStmt, &setStmt, &allStmt}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string lastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Runs a statement that yields one integer (pragmas). rc receives the failing code.
  bool queryInt(const char* sql, int& out, int& rc, std::string& err) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        out = sqlite3_column_int(st, 0);
        rc = SQLITE_OK;
      }
    }
    if (rc != SQLITE_OK) err = lastError();
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
  }

  // Opens the connection and decides whether the file holds one of our stores.
  Probe probe(std::string& reason) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      reason = lastError();
      return isDamageCode(rc) ? Probe::NotAStore : Probe::IoError;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file is known to be ours and sound, closing must not fold its write-ahead log
    // into it: a damaged file and its log are moved aside as they were found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto failed = [&](int code, const std::string& what) {
      reason = what;
      return isDamageCode(code) ? Probe::NotAStore : Probe::IoError;
    };

    // The first read of the header is where random bytes or a text file show up.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return failed(rc, lastError());
    std::string firstProblem;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const char* line = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (firstProblem.empty() && line && std::strcmp(line, "ok") != 0) firstProblem = line;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return failed(rc, lastError());
    if (!firstProblem.empty()) {
      reason = "damaged database: " + firstProblem;
      return Probe::NotAStore;
    }

    int appId = 0, version = 0, objects = 0;
    std::string err;
    if (!queryInt("PRAGMA application_id", appId, rc, err) ||
        !queryInt("PRAGMA user_version", version, rc, err) ||
        !queryInt("SELECT count(*) FROM sqlite_schema", objects, rc, err))
      return failed(rc, err);

    if (objects == 0 && appId == 0) return Probe::Empty;
    if (appId != kApplicationId) {
      reason = "a SQLite database of another application (wrong schema)";
      return Probe::NotAStore;
    }
    if (version > kFormatVersion) {
      reason = "written by a newer version of the game (format " + std::to_string(version) + ")";
      return Probe::NewerFormat;
    }
    if (!schemaMatches(rc, err)) {
      if (!err.empty()) return failed(rc, err);
      reason = "wrong schema (table kv missing or different)";
      return Probe::NotAStore;
    }
    return Probe::Ok;
  }

  bool schemaMatches(int& rc, std::string& err) {
    struct Col {
      const char* name;
      bool pk;
    };
    static constexpr std::array<Col, 3> expected{{{"key", true}, {"type", false}, {"value", false}}};
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", -1,
                            &st, nullptr);
    if (rc != SQLITE_OK) {
      err = lastError();
      return false;
    }
    size_t n = 0;
    bool match = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      bool pk = sqlite3_column_int(st, 1) != 0;
      if (n >= expected.size() || !name || std::strcmp(name, expected[n].name) != 0 ||
          pk != expected[n].pk)
        match = false;
      ++n;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      err = lastError();
      return false;
    }
    rc = SQLITE_OK;
    return match && n == expected.size();
  }

  bool exec(const char* sql, std::string& err) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
      err = msg ? msg : sqlite3_errstr(rc);
      sqlite3_free(msg);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    return true;
  }

  bool configure(Durability durability, bool create, std::string& err) {
    if (!readOnly) {
      // journal_mode answers with the mode in force; a file system without shared memory
      // may refuse WAL, in which case the default rollback journal is still safe.
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW) {
        const char* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!mode || std::strcmp(mode, "wal") != 0)
          log::warn("store: {} runs in journal mode {} (WAL refused)", path.string(),
                    mode ? mode : "?");
      }
      sqlite3_finalize(st);
      const char* sync = durability == Durability::Full ? "PRAGMA synchronous=FULL"
                                                        : "PRAGMA synchronous=NORMAL";
      if (!exec(sync, err)) return false;
      if (create && !exec(kCreateSchema, err)) return false;
    }
    if (readOnly && create) return true;  // an empty file read-only: no table, no rows
    struct {
      const char* sql;
      sqlite3_stmt** stmt;
    } prepared[] = {{kSqlGet, &getStmt}, {kSqlHas, &hasStmt}, {kSqlSet, &setStmt}, {kSqlAll, &allStmt}};
    for (auto& p : prepared) {
      if (readOnly && p.stmt == &setStmt) continue;
      if (sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr) != SQLITE_OK) {
        err = lastError();
        return false;
      }
    }
    return true;
  }

  // Moves the damaged file (and its WAL, which must not be replayed onto the new file) to a
  // fresh name. Returns the new name, or empty with err set.
  fs::path moveAside(std::string& err) {
    std::string base = path.string() + ".corrupt-" + utcStamp(clock().nowMs());
    fs::path dest;
    int rc = EEXIST;
    for (int n = 0; n < 1000 && rc == EEXIST; ++n) {
      dest = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
      rc = renameNoReplace(path, dest);
    }
    if (rc != 0) {
      err = std::string("cannot move it aside: ") + std::strerror(rc);
      return {};
    }
    std::error_code ec;
    fs::path wal = path.string() + "-wal";
    if (fs::exists(wal, ec) && renameNoReplace(wal, dest.string() + "-wal") != 0)
      fs::remove(wal, ec);
    fs::remove(path.string() + "-shm", ec);  // an index of the WAL, rebuilt on open
    if (fs::exists(wal, ec)) {
      err = "cannot move its WAL file aside";
      return {};
    }
    return dest;
  }

  void logReadError(int rc) const {
    if (readErrorLogged) return;
    readErrorLogged = true;
    log::error("store: reading {} failed: {} (reads give defaults)", path.string(),
               sqlite3_errstr(rc));
  }

  std::optional<Value> rowValue(sqlite3_stmt* st, int typeCol, int valueCol) const {
    int type = sqlite3_column_int(st, typeCol);
    switch (static_cast<ValueType>(type)) {
      case ValueType::Int: {
        sqlite3_int64 v = sqlite3_column_int64(st, valueCol);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
          break;
        return Value{static_cast<int32_t>(v)};
      }
      case ValueType::Float:
        // SQLite stores NaN as NULL.
        if (sqlite3_column_type(st, valueCol) == SQLITE_NULL)
          return Value{std::numeric_limits<float>::quiet_NaN()};
        return Value{static_cast<float>(sqlite3_column_double(st, valueCol))};
      case ValueType::String: {
        const unsigned char* text = sqlite3_column_text(st, valueCol);
        int bytes = sqlite3_column_bytes(st, valueCol);
        return Value{std::string(reinterpret_cast<const char*>(text ? text : reinterpret_cast<const unsigned char*>("")),
                                 static_cast<size_t>(bytes))};
      }
    }
    if (badTypeLogged.insert(type).second)
      log::warn("store: {} holds a row of unknown type {}; ignored", path.string(), type);
    return std::nullopt;
  }
};

SqliteStore::SqliteStore() : impl_(std::make_unique<Impl>()) {}
SqliteStore::~SqliteStore() = default;

bool SqliteStore::isOpen() const { return impl_->db != nullptr; }
bool SqliteStore::isReadOnly() const { return impl_->readOnly; }
const fs::path& SqliteStore::path() const { return impl_->path; }

void SqliteStore::close() { impl_ = std::make_unique<Impl>(); }

SqliteStore::OpenResult SqliteStore::open(const fs::path& path) { return open(path, Options{}); }

SqliteStore::OpenResult SqliteStore::open(const fs::path& path, Options options) {
  close();
  Impl& d = *impl_;
  d.path = path;
  d.readOnly = options.mode == Mode::ReadOnly;
  OpenResult result;

  auto fail = [&](std::string error) {
    d.closeDb();
    log::error("store: cannot open {}: {}", path.string(), error);
    result.status = OpenStatus::Failed;
    result.error = std::move(error);
    return result;
  };

  std::error_code ec;
  if (d.readOnly && !fs::is_regular_file(path, ec)) return fail("no such store file");
  if (fs::is_directory(path, ec)) return fail("it is a directory");

  std::string reason;
  Probe p = d.probe(reason);
  if (p == Probe::NotAStore) {
    if (d.readOnly) return fail("not a store: " + reason);
    d.closeDb();
    std::string err;
    fs::path dest = d.moveAside(err);
    if (dest.empty()) return fail("not a store (" + reason + ") and " + err);
    log::error("store: {} is not a usable store ({}); moved it to {} and started empty",
               path.string(), reason, dest.string());
    result.movedTo = dest;
    p = d.probe(reason);
    if (p != Probe::Empty) return fail("the fresh file is unusable: " + reason);
    result.status = OpenStatus::Recovered;
  } else if (p == Probe::NewerFormat || p == Probe::IoError) {
    // Not damage: keep the file untouched and let the caller decide.
    return fail(reason);
  } else {
    result.status = p == Probe::Empty ? OpenStatus::Created : OpenStatus::Opened;
  }
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // ours: fold it in on close

  std::string err;
  if (!d.configure(options.durability, p == Probe::Empty, err)) return fail(err);
  return result;
}

SqliteStore::OpenResult SqliteStore::copyInto(const fs::path& path, KeyValueStore& dst) {
  SqliteStore src;
  OpenResult r = src.open(path, {.mode = Mode::ReadOnly});
  if (r && !dst.copyFrom(src)) {
    r.status = OpenStatus::Failed;
    r.error = "copying into the destination store failed";
  }
  return r;
}

std::optional<Value> SqliteStore::get(std::string_view key) const {
  sqlite3_stmt* st = impl_->getStmt;
  if (!st) return std::nullopt;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  std::optional<Value> out;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW)
    out = impl_->rowValue(st, 0, 1);
  else if (rc != SQLITE_DONE)
    impl_->logReadError(rc);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return out;
}

bool SqliteStore::hasKey(std::string_view key) const {
  sqlite3_stmt* st = impl_->hasStmt;
  if (!st) return false;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->logReadError(rc);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_ROW;
}

bool SqliteStore::set(std::string_view key, const Value& value) {
  Impl& d = *impl_;
  sqlite3_stmt* st = d.setStmt;
  if (!st) {
    if (!d.writeRefusalLogged) {
      d.writeRefusalLogged = true;
      log::error("store: write of '{}' refused: {}", key,
                 d.readOnly ? "the store is open read-only" : "no store file is open");
    }
    return false;
  }
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(st, 2, static_cast<int>(typeOf(value)));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int32_t>)
          sqlite3_bind_int(st, 3, v);
        else if constexpr (std::is_same_v<T, float>)
          sqlite3_bind_double(st, 3, static_cast<double>(v));
        else
          sqlite3_bind_text(st, 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      },
      value);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc != SQLITE_DONE) {
    log::error("store: write of '{}' to {} failed: {}", key, d.path.string(), sqlite3_errstr(rc));
    return false;
  }
  return true;
}

void SqliteStore::forEach(const Visitor& visit) const {
  sqlite3_stmt* st = impl_->allStmt;
  if (!st) return;
  std::vector<std::pair<std::string, Value>> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    std::string key(k ? reinterpret_cast<const char*>(k) : "",
                    static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    if (std::optional<Value> v = impl_->rowValue(st, 1, 2)) rows.emplace_back(std::move(key), std::move(*v));
  }
  if (rc != SQLITE_DONE) impl_->logReadError(rc);
  sqlite3_reset(st);
  for (auto& [k, v] : rows) visit(k, v);
}

const char* toString(SqliteStore::OpenStatus s) {
  switch (s) {
    case SqliteStore::OpenStatus::Opened: return "opened";
    case SqliteStore::OpenStatus::Created: return "created";
    case SqliteStore::OpenStatus::Recovered: return "recovered";
    case SqliteStore::OpenStatus::Failed: return "failed";
  }
  return "?";
}

}  // namespace pf
