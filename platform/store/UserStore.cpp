#include "platform/store/UserStore.h"

#include "platform/core/Log.h"
#include "platform/store/DataDir.h"
#include "platform/store/SqliteStore.h"

namespace pf {

std::unique_ptr<KeyValueStore> openUserStore(const std::string& dataDirOverride) {
  auto file = std::make_unique<SqliteStore>();
  DataDirResult dir = dataDir(dataDirOverride);
  // Even when the file cannot be opened the store keeps the session's progress in memory, and
  // canSave() tells the window to say so.
  SqliteStore::OpenResult r;
  // Exclusive: two games on one folder would overwrite each other's progress.
  if (dir.ok()) r = file->open(storePath(dir.path), {.exclusive = true});
  else log::error("store: data folder {}: {}", dir.path.string(), dir.error);
  if (!r) log::error("store: progress of this session will not be kept (the store is in memory only)");
  setStore(file.get());
  return file;
}

}  // namespace pf
