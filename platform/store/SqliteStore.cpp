#include "platform/store/SqliteStore.h"

#include "platform/core/Clock.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <limits>
#include <map>
#include <system_error>
#include <unistd.h>

namespace pf {
namespace fs = std::filesystem;

namespace {

// A player's store holds a few hundred short rows; a file past this is nobody's progress.
constexpr size_t kMaxStoreFileBytes = 256u << 20;

// 'STMP' in the file header marks the file as ours; a SQLite file without it is foreign.
constexpr int kApplicationId = 0x53544d50;
constexpr int kFormatVersion = 1;
constexpr int kRetryBusyMs = 50;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1398033744;"  // kApplicationId
    "PRAGMA user_version = 1;"             // kFormatVersion
    "COMMIT;";
static_assert(kApplicationId == 1398033744);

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

using Rows = std::map<std::string, Value, std::less<>>;

// A file URI for sqlite3_open_v2 with SQLITE_OPEN_URI: the characters a URI gives meaning to
// are escaped so that any file name works.
std::string fileUri(const fs::path& p, const char* query) {
  std::string out = "file:";
  for (char c : fs::absolute(p).string()) {
    if (c == '%' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x20)
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out + query;
}

}  // namespace

struct SqliteStore::Impl {
  fs::path path;
  Options options;
  bool readOnly = false;     // a read-only view was asked for: writes are refused
  bool writable = false;     // the connection can write
  bool retryWrites = false;  // held writes are saved again when a retry is due
  int64_t nextRetryMs = 0;
  std::string unsaved;       // why writes do not reach the file; empty while they do
  uint64_t failedSaves = 0;  // writes and scope ends that answered false
  std::string lastSaveError;
  sqlite3* db = nullptr;
  sqlite3_stmt* setStmt = nullptr;
  sqlite3_stmt* allStmt = nullptr;
  Rows rows;     // every row, as read from the file or written since
  Rows pending;  // written, not committed yet
  int64_t dataVersion = -1;
  int busyMs = -1;  // overrides options.busyTimeoutMs for the next connections (retries)
  IoCounts io;
  CommitHook commitHook;
  mutable bool readErrorLogged = false;
  mutable bool writeRefusalLogged = false;
  mutable std::unordered_set<int> badTypeLogged;
  int lockFd = -1;  // Options::exclusive: the open lock file, released on close
  bool lockedOut = false;  // another holder has the lock: said once at open, nothing is saved

  ~Impl() {
    if (!pending.empty() && writable) flush();
    if (!pending.empty() && !lockedOut)
      log::error("store: {} value(s) written this session were never saved to {}", pending.size(),
                 path.string());
    closeDb();
    if (lockFd >= 0) ::close(lockFd);
  }

  // False only when another holder has the lock. A lock file that cannot be made (a read-only
  // folder) locks nothing: such a folder is written by nobody, and opening finds that out.
  bool takeLock() {
#ifdef __EMSCRIPTEN__
    return true;  // one tab's file system: nobody else can open it
#else
    const std::string lockPath = path.string() + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      ::close(fd);
      return !held;
    }
    lockFd = fd;
    return true;
#endif
  }

  void closeDb() {
    for (sqlite3_stmt** s : {&setStmt, &allStmt}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    writable = false;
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

  // Opens the connection and decides whether the file holds one of our stores. An immutable
  // connection takes no locks and creates nothing beside the file (no -wal, no -shm).
  Probe probe(bool write, bool immutable, std::string& reason) {
    closeDb();
    int rc;
    if (write) {
      rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else {
      const std::string uri = fileUri(path, immutable ? "?immutable=1" : "");
      rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (rc != SQLITE_OK) {
      reason = lastError();
      return isDamageCode(rc) ? Probe::NotAStore : Probe::IoError;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs >= 0 ? busyMs : options.busyTimeoutMs);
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

  // Prepares the connection opened by probe(); write: it may write (WAL, schema).
  bool configure(bool write, bool create, std::string& err) {
    if (write) {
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
      const char* sync = options.durability == Durability::Full ? "PRAGMA synchronous=FULL"
                                                                : "PRAGMA synchronous=NORMAL";
      if (!exec(sync, err)) return false;
      if (create && !exec(kCreateSchema, err)) return false;
      if (sqlite3_prepare_v3(db, kSqlSet, -1, SQLITE_PREPARE_PERSISTENT, &setStmt, nullptr) != SQLITE_OK) {
        err = lastError();
        return false;
      }
    }
    if (!write && create) return true;  // an empty file read-only: no table, no rows
    if (sqlite3_prepare_v3(db, kSqlAll, -1, SQLITE_PREPARE_PERSISTENT, &allStmt, nullptr) != SQLITE_OK) {
      err = lastError();
      return false;
    }
    writable = write;
    return true;
  }

  int64_t queryDataVersion() {
    int v = -1, rc;
    std::string err;
    if (!queryInt("PRAGMA data_version", v, rc, err)) return -1;
    return v;
  }

  // Reads every row into the cache; writes not yet committed stay on top.
  bool loadRows() {
    if (!allStmt) return true;
    ++io.reads;
    Rows fresh;
    int rc;
    while ((rc = sqlite3_step(allStmt)) == SQLITE_ROW) {
      const unsigned char* k = sqlite3_column_text(allStmt, 0);
      std::string key(k ? reinterpret_cast<const char*>(k) : "",
                      static_cast<size_t>(sqlite3_column_bytes(allStmt, 0)));
      if (std::optional<Value> v = rowValue(allStmt, 1, 2)) fresh.emplace(std::move(key), std::move(*v));
    }
    sqlite3_reset(allStmt);
    if (rc != SQLITE_DONE) {
      logReadError(rc);
      return false;
    }
    for (auto& [k, v] : pending) fresh[k] = v;
    rows = std::move(fresh);
    dataVersion = queryDataVersion();
    return true;
  }

  // Every row of ours that still reads from a damaged file, scanning from both ends so that
  // rows behind a bad page are found too.
  Rows salvage() {
    Rows out;
    int appId = 0, rc;
    std::string err;
    if (!db || !queryInt("PRAGMA application_id", appId, rc, err) || appId != kApplicationId) return out;
    for (const char* sql : {"SELECT key, type, value FROM kv ORDER BY key",
                            "SELECT key, type, value FROM kv ORDER BY key DESC"}) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
          if (sqlite3_column_type(st, 0) != SQLITE_TEXT) continue;
          std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(st, 0)));
          if (std::optional<Value> v = rowValue(st, 1, 2)) out.emplace(std::move(key), std::move(*v));
        }
      }
      sqlite3_finalize(st);
    }
    return out;
  }

  // Opens a connection that only reads: a plain read-only one when the file has a WAL (it
  // holds commits not yet in the main file), else, or when that fails (locked, the WAL
  // unreadable), an immutable one that reads the main file as it is.
  Probe openReadable(std::string& reason) {
    std::error_code ec;
    Probe p = Probe::IoError;
    if (fs::is_regular_file(path.string() + "-wal", ec)) {
      p = probe(false, false, reason);
      if (p == Probe::Ok || p == Probe::NewerFormat || p == Probe::Empty) return p;
    }
    std::string why;
    Probe q = probe(false, true, why);
    if (q == Probe::IoError && p != Probe::IoError) return p;  // keep the first answer
    if (q != Probe::IoError || reason.empty()) reason = why;
    return q;
  }

  bool failWrite(const std::string& why) {
    if (unsaved.empty())
      log::error("store: saving to {} failed: {}; progress is kept in memory and saved once the "
                 "file can be written", path.string(), why);
    unsaved = why;
    retryWrites = true;
    nextRetryMs = clock().nowMs() + options.retryIntervalMs;
    if (db) sqlite3_busy_timeout(db, std::min(options.busyTimeoutMs, kRetryBusyMs));  // see retryIfDue
    return false;
  }

  // Commits every held write in one transaction.
  bool flush() {
    if (pending.empty()) return true;
    if (!writable || !setStmt) return false;
    ++io.commits;
    std::string err;
    if (!exec("BEGIN IMMEDIATE", err)) return failWrite(err);
    // Inside the write lock the data version is exact: another process's commits are read
    // in before ours go on top, so the cache never hides them.
    if (queryDataVersion() != dataVersion) {
      if (!loadRows()) {
        exec("ROLLBACK", err);
        return failWrite("rereading rows changed by another process failed");
      }
    }
    for (auto& [key, value] : pending) {
      sqlite3_stmt* st = setStmt;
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
        std::string what = fmt::format("write of '{}': {}", key, sqlite3_errstr(rc));
        exec("ROLLBACK", err);
        return failWrite(what);
      }
    }
    if (commitHook) commitHook(CommitStage::Inside, io.commits);
    if (!exec("COMMIT", err)) return failWrite(err);
    pending.clear();
    if (commitHook) commitHook(CommitStage::Done, io.commits);
    if (!unsaved.empty()) {
      log::info("store: {} can be written again; progress saved", path.string());
      unsaved.clear();
      retryWrites = false;
      sqlite3_busy_timeout(db, options.busyTimeoutMs);
    }
    return true;
  }

  // Saves held writes when a retry is due: the same connection again after a failed commit,
  // else a new read-write connection to the file.
  void retryIfDue() {
    if (!retryWrites || clock().nowMs() < nextRetryMs) return;
    nextRetryMs = clock().nowMs() + options.retryIntervalMs;
    if (writable) {
      flush();
      return;
    }
    // Retries come with an outcome's writes, on the main loop: a file still locked is given a
    // moment, not the full wait of the first open.
    busyMs = std::min(options.busyTimeoutMs, kRetryBusyMs);
    std::string reason, err;
    Probe p = probe(true, false, reason);
    if ((p == Probe::Ok || p == Probe::Empty) && configure(true, p == Probe::Empty, err) && loadRows()) {
      busyMs = -1;
      flush();
      return;
    }
    // Still not writable: go back to reading (refresh() needs a connection).
    std::string why;
    if (openReadable(why) == Probe::Ok) configure(false, false, err);
    else closeDb();
  }

  // A save the game was told did not reach the file.
  bool saveFailed() {
    ++failedSaves;
    lastSaveError = unsaved.empty() ? "not saved" : unsaved;
    return false;
  }

  bool commitHeld() {
    if (pending.empty()) return true;
    if (retryWrites) {
      retryIfDue();
      return pending.empty();
    }
    if (!writable) return false;  // never writable this session (logged at open)
    return flush();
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
    const int stored = sqlite3_column_type(st, valueCol);
    switch (static_cast<ValueType>(type)) {
      case ValueType::Int: {
        // A text or blob in an integer row is not a number: reading it as 0 would hand the
        // game a made-up value, so the row reads as missing (the reader's default).
        if (stored != SQLITE_INTEGER) break;
        sqlite3_int64 v = sqlite3_column_int64(st, valueCol);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
          break;
        return Value{static_cast<int32_t>(v)};
      }
      case ValueType::Float:
        // SQLite stores NaN as NULL.
        if (stored == SQLITE_NULL) return Value{std::numeric_limits<float>::quiet_NaN()};
        if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) break;
        return Value{static_cast<float>(sqlite3_column_double(st, valueCol))};
      case ValueType::String: {
        const unsigned char* text = sqlite3_column_text(st, valueCol);
        int bytes = sqlite3_column_bytes(st, valueCol);
        return Value{std::string(reinterpret_cast<const char*>(text ? text : reinterpret_cast<const unsigned char*>("")),
                                 static_cast<size_t>(bytes))};
      }
    }
    if (badTypeLogged.insert(type * 8 + stored).second)
      log::warn("store: {} holds a row of type {} whose value does not read as one; ignored",
                path.string(), type);
    return std::nullopt;
  }
};

SqliteStore::SqliteStore() : impl_(std::make_unique<Impl>()) {}
SqliteStore::~SqliteStore() = default;

bool SqliteStore::isOpen() const { return impl_->db != nullptr; }
bool SqliteStore::isReadOnly() const { return !impl_->writable; }
const fs::path& SqliteStore::path() const { return impl_->path; }
bool SqliteStore::canSave() const { return impl_->writable && impl_->unsaved.empty(); }
SqliteStore::IoCounts SqliteStore::ioCounts() const { return impl_->io; }
size_t SqliteStore::heldWrites() const { return impl_->pending.size(); }
void SqliteStore::setCommitHook(CommitHook hook) { impl_->commitHook = std::move(hook); }
uint64_t SqliteStore::failedSaves() const { return impl_->failedSaves; }
const std::string& SqliteStore::lastSaveError() const { return impl_->lastSaveError; }

bool SqliteStore::saveHeld() {
  Impl& d = *impl_;
  if (d.pending.empty()) return true;
  if (d.readOnly || inTransaction()) return false;
  if (d.retryWrites) {
    d.nextRetryMs = clock().nowMs();
    d.retryIfDue();
  } else if (d.writable) {
    d.flush();
  }
  return d.pending.empty();
}

void SqliteStore::close() { impl_ = std::make_unique<Impl>(); }

SqliteStore::OpenResult SqliteStore::open(const fs::path& path) { return open(path, Options{}); }

SqliteStore::OpenResult SqliteStore::open(const fs::path& path, Options options) {
  close();
  Impl& d = *impl_;
  d.path = path;
  d.options = options;
  d.readOnly = options.mode == Mode::ReadOnly;
  OpenResult result;

  auto fail = [&](std::string error) {
    d.closeDb();
    d.rows.clear();
    log::error("store: cannot open {}: {}", path.string(), error);
    result.status = OpenStatus::Failed;
    result.error = std::move(error);
    d.unsaved = result.error;
    return result;
  };

  std::error_code ec;
  if (d.readOnly && !fs::is_regular_file(path, ec)) return fail("no such store file");
  if (fs::is_directory(path, ec)) return fail("it is a directory");
  // A FIFO or a device would block or never end; far past any player's store is not one either.
  if (const FileCheck file = checkRegularFile(path, kMaxStoreFileBytes); file.exists && !file.usable)
    return fail(file.why);

  std::string reason, err;
  if (options.exclusive && !d.readOnly && !d.takeLock()) {
    const std::string why = "another game is using this data folder";
    d.lockedOut = true;
    std::string readWhy;
    Probe r = d.openReadable(readWhy);
    if ((r != Probe::Ok && r != Probe::Empty) || !d.configure(false, r == Probe::Empty, err) || !d.loadRows())
      return fail(why);
    d.unsaved = why;
    log::error("store: {}: {}; its progress is shown but nothing of this game is saved", path.string(), why);
    result.status = OpenStatus::ReadOnly;
    result.error = why;
    return result;
  }
  if (d.readOnly) {
    Probe p = d.openReadable(reason);
    if (p == Probe::NotAStore) return fail("not a store: " + reason);
    if (p == Probe::IoError) return fail(reason);
    if (!d.configure(false, p == Probe::Empty, err) || !d.loadRows()) return fail(err.empty() ? "reading failed" : err);
    result.status = p == Probe::Empty ? OpenStatus::Created : OpenStatus::Opened;
    d.unsaved = "opened read-only";
    return result;
  }
  // SQLite takes a file of no bytes for a new database, but the game never leaves one behind
  // once it has written: a truncated or zeroed file would silently make the player new.
  const fs::path wal = path.string() + "-wal";
  const bool zeroLength = fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 &&
                          !(fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0);
  Probe p = d.probe(true, false, reason);
  if (p == Probe::Empty && zeroLength) {
    p = Probe::NotAStore;
    reason = "it is empty, 0 bytes";
  }
  if (p == Probe::NotAStore) {
    Rows saved = d.salvage();
    d.closeDb();
    fs::path dest = d.moveAside(err);
    if (dest.empty()) return fail("not a store (" + reason + ") and " + err);
    log::error("store: {} is not a usable store ({}); moved it to {} and started anew with the {} "
               "value(s) that still read", path.string(), reason, dest.string(), saved.size());
    result.movedTo = dest;
    result.salvaged = saved.size();
    p = d.probe(true, false, reason);
    if (p != Probe::Empty) return fail("the fresh file is unusable: " + reason);
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // ours: fold it in on close
    if (!d.configure(true, true, err)) return fail(err);
    d.rows = saved;
    d.pending = std::move(saved);
    if (!d.flush()) return fail("saving the salvaged values failed: " + d.unsaved);
    result.status = OpenStatus::Recovered;
    return result;
  }
  if (p == Probe::NewerFormat || p == Probe::IoError) {
    // Not damage: leave the file as it is, show what it holds and keep the session in memory.
    const std::string why = reason;
    std::string readWhy;
    Probe r = d.openReadable(readWhy);
    if ((r != Probe::Ok && r != Probe::NewerFormat) || !d.configure(false, false, err) || !d.loadRows())
      return fail(why);
    d.unsaved = why;
    d.retryWrites = p == Probe::IoError;  // a newer format never becomes ours to write
    d.nextRetryMs = clock().nowMs() + options.retryIntervalMs;
    log::error("store: cannot write {}: {}; its progress is shown but not saved{}", path.string(), why,
               d.retryWrites ? " (retrying)" : "");
    result.status = OpenStatus::ReadOnly;
    result.error = why;
    return result;
  }
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // ours: fold it in on close
  if (!d.configure(true, p == Probe::Empty, err) || !d.loadRows()) return fail(err.empty() ? "reading failed" : err);
  result.status = p == Probe::Empty ? OpenStatus::Created : OpenStatus::Opened;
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
  const Rows& rows = impl_->rows;
  auto it = rows.find(key);
  if (it == rows.end()) return std::nullopt;
  return it->second;
}

bool SqliteStore::hasKey(std::string_view key) const { return impl_->rows.find(key) != impl_->rows.end(); }

bool SqliteStore::set(std::string_view key, const Value& value) {
  Impl& d = *impl_;
  if (d.readOnly) {
    if (!d.writeRefusalLogged) {
      d.writeRefusalLogged = true;
      log::error("store: write of '{}' refused: the store is open read-only", key);
    }
    return d.saveFailed();
  }
  // The same value again is already on disk: no commit (the stats save every upgrade level
  // with each coin, a file write per frame of a chest's count).
  if (d.unsaved.empty() && d.writable && !d.pending.count(std::string(key))) {
    const auto at = d.rows.find(std::string(key));
    if (at != d.rows.end() && at->second == value) return true;
  }
  d.rows.insert_or_assign(std::string(key), value);
  d.pending.insert_or_assign(std::string(key), value);
  if (inTransaction()) return true;
  return d.commitHeld() || d.saveFailed();
}

bool SqliteStore::commitTransaction() { return impl_->commitHeld() || impl_->saveFailed(); }

void SqliteStore::refresh() {
  Impl& d = *impl_;
  if (inTransaction()) return;  // the scope's reads must stay its own
  d.retryIfDue();
  if (!d.db || !d.allStmt) return;
  ++d.io.reads;
  if (d.queryDataVersion() != d.dataVersion) d.loadRows();
}

void SqliteStore::forEach(const Visitor& visit) const {
  const Rows rows = impl_->rows;  // a copy: the visitor may write
  for (auto& [k, v] : rows) visit(k, v);
}

const char* toString(SqliteStore::OpenStatus s) {
  switch (s) {
    case SqliteStore::OpenStatus::Opened: return "opened";
    case SqliteStore::OpenStatus::Created: return "created";
    case SqliteStore::OpenStatus::Recovered: return "recovered";
    case SqliteStore::OpenStatus::ReadOnly: return "read-only";
    case SqliteStore::OpenStatus::Failed: return "failed";
  }
  return "?";
}

}  // namespace pf
