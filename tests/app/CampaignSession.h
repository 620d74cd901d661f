#pragma once
// The campaign's own assembly for in-process tests: ads, services and their links, on the store
// the test installed, in a fresh data folder (returned through dir, for the test to remove).
#include "app/PlaySession.h"
#include "platform/core/Random.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace apptest {

inline std::unique_ptr<app::PlaySession> openCampaign(const std::string& folderPrefix, uint32_t seed,
                                                       std::filesystem::path& dir) {
  std::random_device rd;
  dir = std::filesystem::temp_directory_path() / (folderPrefix + std::to_string(rd()) + std::to_string(rd()));
  return std::make_unique<app::PlaySession>(app::PlaySessionDef{
      .dataDir = dir.string(),
      .store = app::StoreSource::Installed,
      .player = app::Player::Automatic,
      .clock = {.fixedStepSec = 1.0f / 60.0f, .seed = seed, .startMs = pf::kOperationSeedEpochMs}});
}

}  // namespace apptest
