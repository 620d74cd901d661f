#include "platform/store/UserStore.h"

#include "platform/core/Log.h"
#include "platform/store/DataDir.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"

namespace pf {

std::unique_ptr<KeyValueStore> openUserStore(const std::string& dataDirOverride) {
  std::unique_ptr<KeyValueStore> result;
  DataDirResult dir = dataDir(dataDirOverride);
  if (dir.ok()) {
    auto file = std::make_unique<SqliteStore>();
    if (file->open(storePath(dir.path))) result = std::move(file);
  }
  if (!result) {
    log::error("store: progress of this session will not be kept (in-memory store)");
    result = std::make_unique<MemoryStore>();
  }
  setStore(result.get());
  return result;
}

}  // namespace pf
