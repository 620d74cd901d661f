#pragma once
// The browser's persistent file system. The page mounts IDBFS at kWebDataDir and loads it
// from IndexedDB before main() runs; every acknowledged store write then asks for a copy back
// to IndexedDB. Copies never overlap: a write during a copy queues exactly one more.
#include "platform/store/KeyValueStore.h"

#include <memory>

namespace pf::web {

inline constexpr const char* kWebDataDir = "/data";

// Starts (or queues) an asynchronous copy of the file system to IndexedDB. Never blocks.
void persistSoon();

// The player's store on the persistent file system, persisted after each committed write,
// installed as pf::store(). Falls back to memory (logged) like the desktop store.
std::unique_ptr<KeyValueStore> openPersistentUserStore();

}  // namespace pf::web
