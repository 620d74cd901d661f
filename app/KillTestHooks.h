#pragma once
// Hooks for scripts/kill-test.sh, off unless its environment variables are set:
//   STAMPEDE_STORE_JOURNAL=FILE     one JSON line per store event, appended and flushed before
//                                   the game goes on: {"stage":"open"|"inside"|"done","commit":N,
//                                   "rows":{every row}}; "inside" is written before COMMIT runs,
//                                   "done" after it returned, so the driver knows which states
//                                   the file may hold after a kill.
//   STAMPEDE_KILL_AT_COMMIT=N:STAGE the process kills itself (SIGKILL) at commit N, stage
//                                   "inside" (rows written, COMMIT not run) or "done".
#include "platform/store/KeyValueStore.h"

namespace app {

void installKillTestHooks(pf::KeyValueStore& store);

}  // namespace app
