// The commit hook the web build persists from: once per acknowledged write, never for a
// write the inner store refused.
#include "platform/store/CommitNotifyingStore.h"
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreCommitHook, RunsOncePerAcknowledgedWriteAndNotForReads) {
  storetest::TempDir dir;
  auto file = std::make_unique<pf::SqliteStore>();
  ASSERT_TRUE(file->open(dir / "store.db"));
  int commits = 0;
  // The wrapper takes over the open store, so file is null from here on and access goes through
  // the wrapper.
  pf::CommitNotifyingStore store(std::move(file), [&] { ++commits; });
  EXPECT_TRUE(store.set("Level", pf::Value{int32_t{3}}));
  EXPECT_TRUE(store.set("Name", pf::Value{std::string("a")}));
  EXPECT_EQ(commits, 2);
  (void)store.get("Level");
  (void)store.hasKey("Name");
  store.forEach([](const std::string&, const pf::Value&) {});
  // Still 2: a single read, a key check and a full visit leave the hook alone.
  EXPECT_EQ(commits, 2);
}

TEST(StoreCommitHook, RefusedWriteDoesNotRunTheHook) {
  storetest::TempDir dir;
  {
    // Creates the file with a known value, then closes it at the end of the block, before it is
    // opened again read-only.
    pf::SqliteStore seed;
    ASSERT_TRUE(seed.open(dir / "store.db"));
    ASSERT_TRUE(seed.set("Level", pf::Value{int32_t{1}}));
  }
  auto readOnly = std::make_unique<pf::SqliteStore>();
  ASSERT_TRUE(readOnly->open(dir / "store.db", {.mode = pf::SqliteStore::Mode::ReadOnly}));
  int commits = 0;
  pf::CommitNotifyingStore store(std::move(readOnly), [&] { ++commits; });
  EXPECT_FALSE(store.set("Level", pf::Value{int32_t{2}}));
  EXPECT_EQ(commits, 0);
  // The first value is still there, so the refused write changed nothing and reads pass through
  // the wrapper.
  EXPECT_EQ(store.get("Level"), pf::Value{int32_t{1}});
}

}  // namespace
