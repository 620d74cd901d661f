// Every write the store acknowledged must survive the process being killed outright.
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace
