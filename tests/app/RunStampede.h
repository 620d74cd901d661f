#pragma once
// Runs the built stampede executable as a player or CI would, capturing its output.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace apptest {

struct CommandRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // stdout and stderr together (stdout alone when asked)
};

// prefix goes before the executable (an `env ...` that changes its environment);
// timeoutSec > 0: the run is killed after that long (a hang then fails instead of stalling the
// suite); it is a guard, never what a test measures.
// withStderr false: stdout alone (stderr is dropped), for output that must parse.
inline CommandRun runStampede(const std::string& args, const std::string& prefix = "", int timeoutSec = 0,
                              bool withStderr = true) {
  const std::string exe = std::string(STAMPEDE_BINARY_DIR) + "/app/stampede";
  const std::string guard = timeoutSec > 0 ? "timeout -s KILL " + std::to_string(timeoutSec) + " " : "";
  CommandRun r;
  FILE* p = ::popen((guard + prefix + (prefix.empty() ? "" : " ") + exe + " " + args +
                     (withStderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The lines a whole-level run printed as JSON, in order (the log shares the stream); a line that
// does not parse is kept as a discarded value.
inline std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

}  // namespace apptest
