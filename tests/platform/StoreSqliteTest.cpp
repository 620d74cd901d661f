// The SQLite backend's file handling: reopening, damaged files, unwritable files, read-only use.
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;
using pf::SqliteStore;
using Status = SqliteStore::OpenStatus;
using storetest::readFile;
using storetest::writeFile;

void execSql(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

class SqliteStoreFile : public ::testing::Test {
protected:
  // The moved-aside name is stamped in UTC whatever zone the phone is set to: run in one that
  // is neither UTC nor a whole number of hours away.
  void SetUp() override {
    pf::setClock(&clock);
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
    setenv("TZ", "NPT-5:45", 1);
    tzset();
  }
  void TearDown() override {
    pf::setClock(nullptr);
    if (savedTz)
      setenv("TZ", savedTz->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> savedTz;

  // 2023-11-14T22:13:20Z
  pf::ManualClock clock{1'700'000'000'000};
  storetest::TempDir dir;
  fs::path file = dir / "store.db";
  const std::string stamp = "20231114T221320Z";
};

TEST_F(SqliteStoreFile, ASecondExclusiveStoreOnTheFileShowsItsProgressAndSavesNothing) {
  SqliteStore first;
  ASSERT_EQ(first.open(file, {.exclusive = true}).status, Status::Created);
  ASSERT_TRUE(first.setInt("game_res_gold", 300));
  {
    pf::log::LogCapture logs;
    SqliteStore second;
    const auto r = second.open(file, {.exclusive = true});
    EXPECT_EQ(r.status, Status::ReadOnly);
    EXPECT_EQ(logs.count("another game is using this data folder"), 1u);
    EXPECT_FALSE(second.canSave());
    EXPECT_EQ(second.getInt("game_res_gold", 0), 300);
    // Its writes stay in its memory: the first game's progress is not overwritten.
    EXPECT_FALSE(second.setInt("game_res_gold", 5));
    EXPECT_EQ(second.getInt("game_res_gold", 0), 5);
    clock.advance(60'000);
    EXPECT_FALSE(second.setInt("game_res_gold", 6));
  }
  first.refresh();
  EXPECT_EQ(first.getInt("game_res_gold", 0), 300);
  EXPECT_TRUE(first.setInt("game_res_gold", 310));
  first.close();
  // The lock went with the first store: the next game writes.
  SqliteStore next;
  EXPECT_EQ(next.open(file, {.exclusive = true}).status, Status::Opened);
  EXPECT_TRUE(next.canSave());
  EXPECT_EQ(next.getInt("game_res_gold", 0), 310);
}

TEST_F(SqliteStoreFile, ReopeningKeepsEveryValue) {
  {
    SqliteStore s;
    EXPECT_EQ(s.open(file).status, Status::Created);
    s.setInt("level", 12);
    s.setFloat("rate", 2.5f);
    s.setString("items", "head7+head12");
    s.setInt("level", 13);
  }
  SqliteStore s;
  EXPECT_EQ(s.open(file).status, Status::Opened);
  EXPECT_EQ(s.getInt("level", 1), 13);
  EXPECT_EQ(s.getFloat("rate", 0), 2.5f);
  EXPECT_EQ(s.getString("items", ""), "head7+head12");
  EXPECT_EQ(s.snapshot().size(), 3u);
}

TEST_F(SqliteStoreFile, AMissingFileIsANewStoreNotDamage) {
  SqliteStore s;
  EXPECT_EQ(s.open(file).status, Status::Created);
  EXPECT_TRUE(s.setInt("a", 1));
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos);
}

struct Garbage {
  const char* name;
  std::function<void(const fs::path&)> make;
};

std::string randomBytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u;
  for (auto& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// A real store file of several pages, for damaging.
void makeStore(const fs::path& p, int rows) {
  SqliteStore s;
  ASSERT_TRUE(s.open(p));
  for (int i = 0; i < rows; ++i) s.setString("key" + std::to_string(i), std::string(200, 'v'));
}

const Garbage kGarbage[] = {
    {"RandomBytes", [](const fs::path& p) { writeFile(p, randomBytes(8192)); }},
    {"FewRandomBytes", [](const fs::path& p) { writeFile(p, randomBytes(37)); }},
    {"TextFile", [](const fs::path& p) { writeFile(p, "level=12\ngold=300\n"); }},
    // SQLite would open it as a new database: the player would silently start again.
    {"ZeroLength", [](const fs::path& p) { writeFile(p, ""); }},
    {"ForeignSqliteDb",
     [](const fs::path& p) { execSql(p, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
    {"OurIdWrongColumns",
     [](const fs::path& p) {
       execSql(p, "PRAGMA application_id = 1398033744; CREATE TABLE kv (k TEXT, v TEXT);");
     }},
    {"OurIdNoTable", [](const fs::path& p) { execSql(p, "PRAGMA application_id = 1398033744;"); }},
    {"TruncatedStore",
     [](const fs::path& p) {
       makeStore(p, 300);
       fs::resize_file(p, fs::file_size(p) / 2);
     }},
    {"ScribbledPages",
     [](const fs::path& p) {
       makeStore(p, 300);
       std::string bytes = readFile(p);
       // Keep the 100-byte header, wreck the b-tree pages behind it.
       std::string junk = randomBytes(bytes.size() - 100);
       bytes.replace(100, junk.size(), junk);
       writeFile(p, bytes);
     }},
};

void PrintTo(const Garbage& g, std::ostream* os) { *os << g.name; }

class SqliteStoreGarbage : public SqliteStoreFile, public ::testing::WithParamInterface<Garbage> {};

TEST_P(SqliteStoreGarbage, IsMovedAsideWithOneLogLineAndTheStoreStartsEmpty) {
  GetParam().make(file);
  const std::string original = readFile(file);
  pf::log::LogCapture logs;

  SqliteStore s;
  auto r = s.open(file);
  ASSERT_EQ(r.status, Status::Recovered) << r.error;
  EXPECT_EQ(r.movedTo, fs::path(file.string() + ".corrupt-" + stamp));
  EXPECT_EQ(readFile(r.movedTo), original);
  EXPECT_EQ(logs.count("not a usable store"), 1u);
  EXPECT_TRUE(logs.contains(r.movedTo.string()));

  EXPECT_TRUE(s.snapshot().empty());
  EXPECT_TRUE(s.setInt("game_res_level", 3));
  s.close();
  SqliteStore again;
  EXPECT_EQ(again.open(file).status, Status::Opened);
  EXPECT_EQ(again.getInt("game_res_level", 1), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SqliteStoreGarbage, ::testing::ValuesIn(kGarbage),
                         [](const auto& info) { return std::string(info.param.name); });

// Damage found while the file still has a write-ahead log beside it (the app was killed with
// transactions not yet folded into the file): the log goes with the damaged file, so it is
// kept for a look and never replayed onto the fresh store.
TEST_F(SqliteStoreFile, ADamagedStoresLogMovesAsideWithIt) {
  const fs::path live = dir / "live.db";
  const fs::path wal = file.string() + "-wal";
  makeStore(live, 300);
  {
    SqliteStore writer;
    ASSERT_TRUE(writer.open(live));
    for (int i = 0; i < 5; ++i) writer.setInt("late" + std::to_string(i), i);
    // Copied while the writer still holds its log, as a kill would leave them.
    ASSERT_TRUE(fs::exists(live.string() + "-wal"));
    fs::copy_file(live, file);
    fs::copy_file(live.string() + "-wal", wal);
  }
  const std::string log = readFile(wal);
  ASSERT_GT(log.size(), 32u);  // frames behind the log's header
  // Wreck the table pages behind the first one; the log holds only the few it rewrote.
  std::string bytes = readFile(file);
  const std::string junk = randomBytes(bytes.size() - 4096);
  bytes.replace(4096, junk.size(), junk);
  writeFile(file, bytes);

  SqliteStore s;
  auto r = s.open(file);
  ASSERT_EQ(r.status, Status::Recovered) << r.error;
  // Compared whole, not printed: the files are binary.
  EXPECT_TRUE(readFile(r.movedTo) == bytes) << "the damaged file was changed before it was moved";
  EXPECT_TRUE(readFile(r.movedTo.string() + "-wal") == log) << "its log did not go with it";
  EXPECT_TRUE(s.snapshot().empty());
  EXPECT_TRUE(s.setInt("game_res_level", 3));
  s.close();
  SqliteStore again;
  ASSERT_EQ(again.open(file).status, Status::Opened);
  EXPECT_EQ(again.snapshot().size(), 1u);
}

TEST_F(SqliteStoreFile, MovingAsideNeverOverwritesAnEarlierCopy) {
  const fs::path earlier = file.string() + ".corrupt-" + stamp;
  writeFile(earlier, "first damaged file");
  writeFile(file, "second damaged file");
  SqliteStore s;
  auto r = s.open(file);
  ASSERT_EQ(r.status, Status::Recovered);
  EXPECT_EQ(r.movedTo, fs::path(earlier.string() + "-1"));
  EXPECT_EQ(readFile(earlier), "first damaged file");
  EXPECT_EQ(readFile(r.movedTo), "second damaged file");
}

TEST_F(SqliteStoreFile, AStoreOfANewerFormatIsLeftUntouched) {
  execSql(file,
          "PRAGMA application_id = 1398033744; PRAGMA user_version = 2;"
          "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);");
  const std::string before = readFile(file);
  SqliteStore s;
  auto r = s.open(file);
  EXPECT_EQ(r.status, Status::ReadOnly);
  EXPECT_NE(r.error.find("newer"), std::string::npos);
  EXPECT_FALSE(s.canSave());
  EXPECT_FALSE(s.setInt("a", 1));
  EXPECT_EQ(s.getInt("a", 4), 1);  // the session goes on in memory
  clock.advance(60'000);
  EXPECT_FALSE(s.setInt("a", 2));  // a newer format is never written, however long we wait
  s.close();
  EXPECT_EQ(readFile(file), before);
}

// A store whose file reads but cannot be written: the player sees the real progress, is told
// it is not saved, and the session's progress is saved once a retry finds the file writable.
struct Unwritable {
  const char* name;
  std::function<void(const fs::path&)> block;    // makes the stored file unwritable
  std::function<void(const fs::path&)> unblock;  // makes it writable again
};

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }

sqlite3* g_locker = nullptr;  // another connection holding the file locked
const Unwritable kUnwritable[] = {
    {"WalIsADirectory", [](const fs::path& f) { fs::create_directory(f.string() + "-wal"); },
     [](const fs::path& f) { fs::remove(f.string() + "-wal"); }},
    {"LockedByAnotherConnection",
     [](const fs::path& f) {
       ASSERT_EQ(sqlite3_open(f.c_str(), &g_locker), SQLITE_OK);
       ASSERT_EQ(sqlite3_exec(g_locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
     },
     [](const fs::path&) {
       sqlite3_exec(g_locker, "COMMIT", nullptr, nullptr, nullptr);
       sqlite3_close(g_locker);
       g_locker = nullptr;
     }},
};

class SqliteStoreUnwritable : public SqliteStoreFile, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(SqliteStoreUnwritable, ShowsTheRealProgressAndSavesItOnceARetryCanWrite) {
  {
    SqliteStore s;
    ASSERT_TRUE(s.open(file));
    s.setInt("game_res_level", 7);
    s.setInt("game_res_gold", 300);
  }
  GetParam().block(file);
  SqliteStore s;
  const SqliteStore::Options opt{.busyTimeoutMs = 20, .retryIntervalMs = 5000};
  auto r = s.open(file, opt);
  ASSERT_EQ(r.status, Status::ReadOnly) << r.error;
  EXPECT_FALSE(s.canSave());
  EXPECT_EQ(s.getInt("game_res_level", 1), 7);
  EXPECT_EQ(s.getInt("game_res_gold", 0), 300);

  EXPECT_FALSE(s.setInt("game_res_level", 8));
  EXPECT_EQ(s.getInt("game_res_level", 1), 8);
  clock.advance(6000);
  EXPECT_FALSE(s.setInt("game_res_gold", 350));  // retried, still blocked
  EXPECT_FALSE(s.canSave());

  GetParam().unblock(file);
  clock.advance(1000);
  s.refresh();  // the next retry is not due yet
  EXPECT_FALSE(s.canSave());
  clock.advance(5000);
  s.refresh();
  EXPECT_TRUE(s.canSave());
  EXPECT_EQ(s.heldWrites(), 0u);
  EXPECT_TRUE(s.setInt("CurrentKeyPlayer", 2));
  s.close();

  SqliteStore again;
  ASSERT_EQ(again.open(file).status, Status::Opened);
  EXPECT_EQ(again.getInt("game_res_level", 1), 8);
  EXPECT_EQ(again.getInt("game_res_gold", 0), 350);
  EXPECT_EQ(again.getInt("CurrentKeyPlayer", 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SqliteStoreUnwritable, ::testing::ValuesIn(kUnwritable),
                         [](const auto& info) { return std::string(info.param.name); });

// A commit that fails once the store is open (a full disk; here another process holding the
// write lock past the wait) keeps the value in memory and saves it on a later retry.
TEST_F(SqliteStoreFile, ACommitThatFailsIsHeldAndSavedByALaterRetry) {
  SqliteStore s;
  ASSERT_TRUE(s.open(file, {.busyTimeoutMs = 20, .retryIntervalMs = 5000}));
  ASSERT_TRUE(s.setInt("game_res_gold", 10));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  EXPECT_FALSE(s.setInt("game_res_gold", 20));
  EXPECT_FALSE(s.canSave());
  EXPECT_EQ(s.getInt("game_res_gold", 0), 20);
  EXPECT_EQ(s.heldWrites(), 1u);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_FALSE(s.setInt("CurrentKeyPlayer", 1));  // the retry is not due yet: held as well
  clock.advance(5000);
  s.refresh();
  EXPECT_TRUE(s.canSave());
  EXPECT_EQ(s.heldWrites(), 0u);
  s.close();
  ASSERT_TRUE(s.open(file));
  EXPECT_EQ(s.getInt("game_res_gold", 0), 20);
  EXPECT_EQ(s.getInt("CurrentKeyPlayer", 0), 1);
}

// The end of a session saves what is held at once, and can still tell that saves failed on
// the way (a script must learn that a kill then would have lost progress).
TEST_F(SqliteStoreFile, FailedSavesAreCountedAndTheSessionsEndSavesWhatIsHeldAtOnce) {
  SqliteStore s;
  ASSERT_TRUE(s.open(file, {.busyTimeoutMs = 20, .retryIntervalMs = 5000}));
  ASSERT_TRUE(s.setInt("game_res_gold", 10));
  ASSERT_TRUE(s.setInt("game_res_gold", 10));  // unchanged: nothing to save
  EXPECT_EQ(s.failedSaves(), 0u);
  EXPECT_EQ(s.lastSaveError(), "");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  EXPECT_FALSE(s.setInt("game_res_gold", 20));
  {
    pf::StoreTransaction tx(s);
    EXPECT_TRUE(s.setInt("game_res_level", 3));  // accepted inside the scope
    EXPECT_FALSE(tx.commit());
  }
  EXPECT_EQ(s.failedSaves(), 2u);
  EXPECT_NE(s.lastSaveError(), "");
  EXPECT_FALSE(s.saveHeld());  // still locked
  EXPECT_EQ(s.heldWrites(), 2u);

  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(s.saveHeld());  // at once: the retry interval has not passed
  EXPECT_TRUE(s.canSave());
  EXPECT_EQ(s.heldWrites(), 0u);
  EXPECT_EQ(s.failedSaves(), 2u);  // the failures stay counted
  EXPECT_NE(s.lastSaveError(), "");
  EXPECT_TRUE(s.saveHeld());  // nothing held
  s.close();
  ASSERT_TRUE(s.open(file));
  EXPECT_EQ(s.getInt("game_res_gold", 0), 20);
  EXPECT_EQ(s.getInt("game_res_level", 0), 3);
  EXPECT_EQ(s.failedSaves(), 0u);  // a new session
}

TEST_F(SqliteStoreFile, OneDamagedPageMovesTheFileAsideButEveryRowThatReadsIsKept) {
  makeStore(file, 300);  // key0..key299, many leaf pages
  {
    SqliteStore s;
    ASSERT_TRUE(s.open(file));
    s.setInt("game_res_level", 42);
    s.setInt("game_res_gold", 1234);
  }
  std::string bytes = readFile(file);
  const size_t page = 4096, pages = bytes.size() / page;
  ASSERT_GT(pages, 8u);
  bytes.replace(page * (pages / 2), page, randomBytes(page));  // one leaf in the middle
  writeFile(file, bytes);

  SqliteStore s;
  auto r = s.open(file);
  ASSERT_EQ(r.status, Status::Recovered) << r.error;
  EXPECT_EQ(s.getInt("game_res_level", 1), 42);
  EXPECT_EQ(s.getInt("game_res_gold", 0), 1234);
  EXPECT_TRUE(s.hasKey("key99"));  // rows beyond the bad page are found from the far end
  EXPECT_GT(r.salvaged, 250u);
  EXPECT_LT(r.salvaged, 302u);
  EXPECT_EQ(s.snapshot().size(), r.salvaged);
  EXPECT_EQ(readFile(r.movedTo), bytes);
  s.close();
  SqliteStore again;
  ASSERT_EQ(again.open(file).status, Status::Opened);
  EXPECT_EQ(again.getInt("game_res_level", 1), 42);
}

TEST_F(SqliteStoreFile, AValueThatDoesNotReadAsItsTypeGivesTheDefault) {
  {
    SqliteStore s;
    ASSERT_TRUE(s.open(file));
    s.setInt("ok", 5);
  }
  execSql(file,
          "INSERT INTO kv VALUES ('text_in_int', 0, 'twelve'), ('blob_in_int', 0, x'0102'),"
          "('text_in_float', 1, 'fast'), ('real_in_int', 0, 2.5);");
  SqliteStore s;
  ASSERT_TRUE(s.open(file));
  EXPECT_EQ(s.getInt("text_in_int", 9), 9);
  EXPECT_EQ(s.getInt("blob_in_int", 9), 9);
  EXPECT_EQ(s.getFloat("text_in_float", 2.5f), 2.5f);
  EXPECT_EQ(s.getInt("real_in_int", 9), 9);
  EXPECT_EQ(s.getInt("ok", 0), 5);
}

TEST_F(SqliteStoreFile, ReadingACleanlyClosedStoreCreatesNothingBesideIt) {
  {
    SqliteStore s;
    ASSERT_TRUE(s.open(file));
    s.setInt("game_res_level", 4);
  }
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));
  pf::MemoryStore copy;
  ASSERT_TRUE(SqliteStore::copyInto(file, copy));
  EXPECT_EQ(copy.getInt("game_res_level", 1), 4);
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  EXPECT_FALSE(fs::exists(file.string() + "-shm"));
}

TEST_F(SqliteStoreFile, ADirectoryInPlaceOfTheFileFailsWithoutMovingIt) {
  fs::create_directory(file);
  SqliteStore s;
  EXPECT_EQ(s.open(file).status, Status::Failed);
  EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(SqliteStoreFile, AFifoOrADeviceInPlaceOfTheFileFailsAtOnceWithoutMovingIt) {
  struct Case {
    const char* name;
    std::function<void()> make;
    fs::file_type type;
  } cases[] = {
      {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, fs::file_type::fifo},
      {"device", [&] { fs::create_symlink("/dev/zero", file); }, fs::file_type::character},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    c.make();
    SqliteStore s;
    const auto r = s.open(file);  // a FIFO would block SQLite's first read for ever
    EXPECT_EQ(r.status, Status::Failed) << c.name;
    EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << c.name << ": " << r.error;
    EXPECT_EQ(fs::status(file).type(), c.type) << c.name;
  }
}

TEST_F(SqliteStoreFile, ReadOnlyCopyLeavesTheFileUnchanged) {
  {
    SqliteStore s;
    ASSERT_TRUE(s.open(file));
    s.setInt("game_res_level", 8);
    s.setString("mem_map_genlv", "1,2,3");
  }
  const std::string before = readFile(file);
  const auto mtime = fs::last_write_time(file);

  pf::MemoryStore copy;
  auto r = SqliteStore::copyInto(file, copy);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(copy.getInt("game_res_level", 1), 8);
  EXPECT_EQ(copy.getString("mem_map_genlv", ""), "1,2,3");
  copy.setInt("game_res_level", 99);  // the inspector edits its copy only

  SqliteStore ro;
  ASSERT_TRUE(ro.open(file, {.mode = SqliteStore::Mode::ReadOnly}));
  EXPECT_TRUE(ro.isReadOnly());
  EXPECT_FALSE(ro.setInt("game_res_level", 5));
  EXPECT_EQ(ro.getInt("game_res_level", 1), 8);
  ro.close();

  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(fs::last_write_time(file), mtime);
}

TEST_F(SqliteStoreFile, ReadOnlyCopyWhileTheGameHasTheStoreOpenSeesItsLatestWrites) {
  SqliteStore game;
  ASSERT_TRUE(game.open(file));
  game.setInt("game_res_gold", 120);
  pf::MemoryStore copy;
  ASSERT_TRUE(SqliteStore::copyInto(file, copy));
  EXPECT_EQ(copy.getInt("game_res_gold", 0), 120);
  EXPECT_TRUE(game.setInt("game_res_gold", 130));  // the reader did not lock the writer out
}

TEST_F(SqliteStoreFile, ReadOnlyNeverMovesADamagedOrMissingFile) {
  pf::MemoryStore copy;
  EXPECT_FALSE(SqliteStore::copyInto(file, copy));
  EXPECT_FALSE(fs::exists(file));

  writeFile(file, "not a database at all, just text");
  auto r = SqliteStore::copyInto(file, copy);
  EXPECT_EQ(r.status, Status::Failed);
  EXPECT_EQ(readFile(file), "not a database at all, just text");
  EXPECT_FALSE(fs::exists(file.string() + ".corrupt-" + stamp));
}

TEST_F(SqliteStoreFile, FullDurabilityStoresTheSameWay) {
  SqliteStore s;
  ASSERT_TRUE(s.open(file, {.durability = SqliteStore::Durability::Full}));
  EXPECT_TRUE(s.setInt("a", 1));
  s.close();
  ASSERT_TRUE(s.open(file));
  EXPECT_EQ(s.getInt("a", 0), 1);
}

}  // namespace
