// `stampede validate-assets`: the content validator (filled in by the templates work).
#include "app/Commands.h"

#include <cstdio>

namespace app {

CommandRun addValidateCommand(CLI::App& root) {
  root.add_subcommand("validate-assets", "check every template and level record");
  return [] {
    std::fprintf(stderr, "validator not available yet\n");
    return 2;
  };
}

}  // namespace app
