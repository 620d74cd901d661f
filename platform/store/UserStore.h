#pragma once
// Start-up helper: opens the player's store file in the data folder and installs it as
// pf::store(). When the folder or file cannot be used the game still runs on an in-memory
// store (progress of that session is then not kept), with one log line saying so.
#include "platform/store/KeyValueStore.h"

#include <memory>
#include <string>

namespace pf {

// The returned store must outlive its use through pf::store(); the caller owns it.
std::unique_ptr<KeyValueStore> openUserStore(const std::string& dataDirOverride = {});

}  // namespace pf
