// `stampede backend --port P [--store FILE]`: a local backend for the event log. Answers on
// 127.0.0.1 and records every event (as JSON lines in FILE when given) until interrupted.
#include "app/Commands.h"
#include "services/LocalBackend.h"

#include <cstdio>
#include <memory>
#include <string>

namespace app {

CommandRun addBackendCommand(CLI::App& root) {
  auto port = std::make_shared<int>(8787);
  auto storeFile = std::make_shared<std::string>();
  CLI::App* cmd = root.add_subcommand("backend", "serve the event log's requests on 127.0.0.1 and record them");
  cmd->add_option("--port", *port, "port to listen on (default 8787)")->check(CLI::Range(1, 65535));
  cmd->add_option("--store", *storeFile, "append each received event to this file as a JSON line");
  return [port, storeFile] {
    LocalBackend backend(*storeFile);
    if (!backend.serveForever(*port)) {
      std::fprintf(stderr, "backend: cannot listen on 127.0.0.1:%d: %s (choose another with --port)\n", *port, backend.bindError().c_str());
      return 1;
    }
    return 0;
  };
}

}  // namespace app
