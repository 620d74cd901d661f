#pragma once
// Runs the built stampede executable as a player or CI would, capturing its output.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace apptest {

struct CommandRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // stdout and stderr together (stdout alone when asked)
};

inline CommandRun runStampede(const std::string& args, bool withStderr = true) {
  const std::string exe = std::string(STAMPEDE_BINARY_DIR) + "/app/stampede";
  CommandRun r;
  FILE* p = ::popen((exe + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace apptest
