// Every write the store acknowledged must survive the process being killed outright.
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string keyOf(int round, int i) { return "r" + std::to_string(round) + "_k" + std::to_string(i); }

// In the child: write keys until killed, reporting each acknowledged one on fd.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& file, int round, int fd) {
  pf::SqliteStore s;
  if (!s.open(file)) _exit(2);
  for (int32_t i = 0; i < 10'000'000; ++i) {
    bool ok = i % 2 == 0 ? s.setInt(keyOf(round, i), i)
                         : s.setString(keyOf(round, i), "value " + std::to_string(i));
    if (!ok) _exit(3);
    if (write(fd, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

TEST(SqliteStoreCrash, AcknowledgedWritesSurviveKill9) {
  storetest::TempDir dir;
  const auto file = dir / "store.db";
  // Kill at a few different points, each round on top of the previous rounds' file.
  const int killAfter[] = {1, 40, 400};
  std::vector<std::vector<int32_t>> acked(std::size(killAfter));

  for (size_t round = 0; round < std::size(killAfter); ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writeUntilKilled(file, static_cast<int>(round), fds[1]);
    }
    close(fds[1]);
    int32_t i;
    while (acked[round].size() < static_cast<size_t>(killAfter[round]) &&
           read(fds[0], &i, sizeof i) == sizeof i)
      acked[round].push_back(i);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Acknowledgements still in the pipe count too: the child had them back from the store.
    while (read(fds[0], &i, sizeof i) == sizeof i) acked[round].push_back(i);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended early, status " << status;
    ASSERT_GE(acked[round].size(), static_cast<size_t>(killAfter[round]));
  }

  pf::SqliteStore s;
  auto r = s.open(file);
  ASSERT_EQ(r.status, pf::SqliteStore::OpenStatus::Opened) << r.error;
  for (size_t round = 0; round < acked.size(); ++round) {
    for (int32_t i : acked[round]) {
      const std::string key = keyOf(static_cast<int>(round), i);
      if (i % 2 == 0)
        ASSERT_EQ(s.getInt(key, -1), i) << key;
      else
        ASSERT_EQ(s.getString(key, ""), "value " + std::to_string(i)) << key;
    }
  }
}

// In the child: win level after level, each win's writes in one transaction, reporting each
// committed level on fd, until killed.
[[noreturn]] void winUntilKilled(const std::filesystem::path& file, int fd) {
  pf::SqliteStore s;
  if (!s.open(file)) _exit(2);
  for (int32_t level = s.getInt("game_res_level", 1);; ++level) {
    pf::StoreTransaction win(s);
    s.setInt("game_res_level", level + 1);
    s.setString("mem_map_genlv", "");
    s.setInt("game_res_gold", (level + 1) * 10);
    s.setString("mem_data_enemylv", "army of " + std::to_string(level + 1));
    s.setInt("CurrentKeyPlayer", (level + 1) % 4);
    if (!win.commit()) _exit(3);
    const int32_t now = level + 1;
    if (write(fd, &now, sizeof now) != sizeof now) _exit(4);
  }
}

// Kills land between any two writes of a win; after each, the store holds one whole win.
TEST(SqliteStoreCrash, AKillNeverLeavesHalfAnOutcome) {
  storetest::TempDir dir;
  const auto file = dir / "store.db";
  int32_t lastSeen = 1;
  uint32_t x = 2463534242u;  // seeded: how many wins each round waits for
  // 12 rounds in the suite; STAMPEDE_KILL_ROUNDS=100 for the longer run of docs/reliability.md.
  const char* env = std::getenv("STAMPEDE_KILL_ROUNDS");
  const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 12;
  for (int round = 0; round < rounds; ++round) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    const int wait = 1 + static_cast<int>(x % 60);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      winUntilKilled(file, fds[1]);
    }
    close(fds[1]);
    int32_t level = 0, acked = lastSeen;
    for (int i = 0; i < wait && read(fds[0], &level, sizeof level) == sizeof level; ++i) acked = level;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (read(fds[0], &level, sizeof level) == sizeof level) acked = level;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended early, status " << status;

    pf::SqliteStore s;
    ASSERT_EQ(s.open(file).status, pf::SqliteStore::OpenStatus::Opened);
    const int32_t stored = s.getInt("game_res_level", 1);
    EXPECT_GE(stored, acked) << "an acknowledged win was lost";
    EXPECT_GE(stored, lastSeen) << "progress went backwards";
    EXPECT_EQ(s.getInt("game_res_gold", 0), stored == 1 ? 0 : stored * 10) << round;
    EXPECT_EQ(s.getString("mem_data_enemylv", ""), stored == 1 ? "" : "army of " + std::to_string(stored));
    EXPECT_EQ(s.getInt("CurrentKeyPlayer", 0), stored == 1 ? 0 : stored % 4);
    lastSeen = stored;
  }
  EXPECT_GT(lastSeen, rounds);
}

}  // namespace
