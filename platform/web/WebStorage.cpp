#include "platform/web/WebStorage.h"

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/store/CommitNotifyingStore.h"
#include "platform/store/UserStore.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, stampede_js_persist, (), {
  // One copy at a time; writes that land during a copy are carried by one follow-up copy.
  var s = Module.stampedePersist || (Module.stampedePersist = {busy: false, again: false, done: 0});
  if (s.busy) { s.again = true; return; }
  s.busy = true;
  FS.syncfs(false, function(err) {
    s.busy = false;
    if (err) console.error('store: copy to IndexedDB failed: ' + err);
    else s.done++;
    if (s.again) { s.again = false; _stampede_persist_again(); }
  });
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void stampede_persist_again() { stampede_js_persist(); }

namespace pf {

// The files the services keep beside the store (the backend events kept for later, the
// analytics' pending batches) reach IndexedDB as the store's writes do.
void dataFolderWritten() { stampede_js_persist(); }

}  // namespace pf

namespace pf::web {

void persistSoon() { stampede_js_persist(); }

std::unique_ptr<KeyValueStore> openPersistentUserStore() {
  std::unique_ptr<KeyValueStore> file = openUserStore(kWebDataDir);
  auto store = std::make_unique<CommitNotifyingStore>(std::move(file), [] { persistSoon(); });
  setStore(store.get());
  return store;
}

}  // namespace pf::web
