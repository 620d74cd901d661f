#pragma once
// Hooks for scripts/kill-test.sh, off unless its environment variables are set:
//   STAMPEDE_STORE_JOURNAL=FILE     one JSON line per store event, appended and flushed before
//                                   the game goes on: {"stage":"open"|"inside"|"done","commit":N,
//                                   "rows":{every row}}; "inside" is written before COMMIT runs,
//                                   "done" after it returned, so the driver knows which states
//                                   the file may hold after a kill.
//   STAMPEDE_KILL_AT_COMMIT=N:STAGE the process kills itself (SIGKILL) at commit N, stage
//                                   "inside" (rows written, COMMIT not run) or "done".
//   STAMPEDE_DISK_FULL_AFTER_COMMIT=N  once commit N is done, no file of the process can be
//                                   written any more (its file size limit drops to 0), as on a
//                                   full disk: later saves fail for real while the game plays on
//                                   (tests/app/CommandLineTest, the exit status of such a run).
#include "platform/store/KeyValueStore.h"

namespace app {

void installKillTestHooks(pf::KeyValueStore& store);

}  // namespace app
