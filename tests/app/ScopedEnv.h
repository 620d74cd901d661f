#pragma once
// Sets an environment variable for a scope (and the commands it runs), then puts it back.
#include <cstdlib>
#include <string>

namespace apptest {

struct ScopedEnv {
  std::string name, before;
  bool had = false;
  ScopedEnv(const char* n, const char* value) : name(n) {
    if (const char* v = std::getenv(n)) before = v, had = true;
    setenv(n, value, 1);
  }
  ~ScopedEnv() {
    if (had) setenv(name.c_str(), before.c_str(), 1);
    else unsetenv(name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
};

}  // namespace apptest
