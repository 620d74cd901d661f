// `stampede level`: the level inspector (filled in by the levels work).
#include "app/Commands.h"

#include <cstdio>

namespace app {

CommandRun addLevelCommand(CLI::App& root) {
  root.add_subcommand("level", "print how a level is built (designer tool)");
  return [] {
    std::fprintf(stderr, "level inspector not available yet\n");
    return 2;
  };
}

}  // namespace app
