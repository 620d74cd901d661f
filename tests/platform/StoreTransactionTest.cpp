// The store's transaction scopes and its in-memory copy of the file: a scope's writes reach
// the disk together or not at all, reads never touch the file, and what another process
// commits is seen at the next commit or refresh.
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pf::SqliteStore;

class StoreTransactions : public ::testing::Test {
protected:
  storetest::TempDir dir;
  fs::path file = dir / "store.db";
};

TEST_F(StoreTransactions, AKillInsideAScopeLeavesNoneOfItsWrites) {
  {
    SqliteStore s;
    ASSERT_TRUE(s.open(file));
    s.setInt("game_res_level", 4);
    s.setString("mem_map_genlv", "2001,2002,2003");
  }
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SqliteStore s;
    if (!s.open(file)) _exit(2);
    pf::StoreTransaction win(s);
    s.setInt("game_res_level", 5);
    s.setString("mem_map_genlv", "");
    _exit(0);  // killed before the scope ends
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  SqliteStore s;
  ASSERT_TRUE(s.open(file));
  EXPECT_EQ(s.getInt("game_res_level", 1), 4);
  EXPECT_EQ(s.getString("mem_map_genlv", ""), "2001,2002,2003");
}

TEST_F(StoreTransactions, NestedScopesJoinTheOutermostAndCommitOnce) {
  SqliteStore s;
  ASSERT_TRUE(s.open(file));
  const uint64_t before = s.ioCounts().commits;
  {
    pf::StoreTransaction outer(s);
    s.setInt("a", 1);
    {
      pf::StoreTransaction inner(s);
      s.setInt("b", 2);
      EXPECT_TRUE(inner.commit());
    }
    EXPECT_EQ(s.ioCounts().commits, before);  // the inner end committed nothing
    EXPECT_EQ(s.getInt("b", 0), 2);           // but its write reads back at once
    s.setInt("a", 3);
    EXPECT_TRUE(outer.commit());
  }
  EXPECT_EQ(s.ioCounts().commits, before + 1);
  s.close();
  ASSERT_TRUE(s.open(file));
  EXPECT_EQ(s.getInt("a", 0), 3);
  EXPECT_EQ(s.getInt("b", 0), 2);
}

TEST_F(StoreTransactions, AScopeOnTheMemoryStoreIsHarmless) {
  pf::MemoryStore m;
  {
    pf::StoreTransaction tx(m);
    m.setInt("a", 1);
    EXPECT_EQ(m.getInt("a", 0), 1);
  }
  EXPECT_EQ(m.getInt("a", 0), 1);
  EXPECT_FALSE(m.inTransaction());
}

TEST_F(StoreTransactions, ReadsNeverTouchTheFile) {
  SqliteStore s;
  ASSERT_TRUE(s.open(file));
  s.setInt("cf_sensitivity", 45);
  const SqliteStore::IoCounts before = s.ioCounts();
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(s.getInt("cf_sensitivity", 0), 45);
    EXPECT_EQ(s.getFloat("maxMoveWhen1", 0.8f), 0.8f);  // a missing key is known missing
    EXPECT_FALSE(s.hasKey("absent"));
  }
  EXPECT_EQ(s.ioCounts().reads, before.reads);
  EXPECT_EQ(s.ioCounts().commits, before.commits);
}

TEST_F(StoreTransactions, AnotherProcessesCommitsAreSeenAtTheNextCommitOrRefresh) {
  SqliteStore game;
  ASSERT_TRUE(game.open(file));
  game.setInt("game_res_gold", 10);
  game.setInt("game_res_level", 3);

  SqliteStore other;  // another connection to the same file behaves as another process
  ASSERT_TRUE(other.open(file));
  other.setInt("game_res_gold", 99);
  EXPECT_EQ(game.getInt("game_res_gold", 0), 10);  // not looked at yet
  game.refresh();
  EXPECT_EQ(game.getInt("game_res_gold", 0), 99);

  other.setString("cf_step_full", "cir:3");
  game.setInt("game_res_level", 4);  // a commit rereads what changed before writing
  EXPECT_EQ(game.getString("cf_step_full", ""), "cir:3");
  other.refresh();
  EXPECT_EQ(other.getInt("game_res_level", 0), 4);
  EXPECT_EQ(other.getInt("game_res_gold", 0), 99);
}

}  // namespace
