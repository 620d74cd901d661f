#pragma once
// Start-up helper: opens the player's store file in the data folder and installs it as
// pf::store(). A file that reads but cannot be written opens read-only (the real progress,
// retried for writing; see SqliteStore); when the folder or file cannot be used at all the game
// still runs, its progress held in memory only. Either way canSave() is false and the window
// tells the player that progress cannot be saved.
#include "platform/store/KeyValueStore.h"

#include <memory>
#include <string>

namespace pf {

// The returned store must outlive its use through pf::store(); the caller owns it.
std::unique_ptr<KeyValueStore> openUserStore(const std::string& dataDirOverride = {});

}  // namespace pf
