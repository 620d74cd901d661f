#pragma once
// The record of one play run (`--record FILE`) and what `stampede replay FILE` needs from it: the
// game version and a fingerprint of the content it ran on, the options, the clock's start, the
// store as the run found it, every pointer event with its frame, and how the run ended (frames,
// state hash, the lines it printed). A JSON-lines file: the head, one line per event, the end.
#include "platform/scene/Input.h"
#include "platform/store/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// The version a record is made by; a record of another one is refused.
const char* gameVersion();

// A fingerprint (64-bit FNV-1a, hex) of every file under the assets folder, by path and bytes:
// a record made on other content would not replay.
std::string contentFingerprint(const std::filesystem::path& assetsRoot);

struct RunRecord {
  std::string version;
  std::string content;
  std::string mode;  // "levels", "frames" or "window": which front end made it
  nlohmann::json options = nlohmann::json::object();  // the play options
  int64_t clockStartMs = 0;
  int screenWidth = 0, screenHeight = 0;
  std::vector<std::pair<std::string, pf::Value>> store;  // the store when the run began
  std::string adSettings;    // the ad networks' settings document the run used
  std::string remoteConfig;  // the remote-configuration document applied at start ("" none)
  std::vector<pf::PointerEvent> events;
  // How it ended.
  int64_t frames = 0;
  uint64_t stateHash = 0;
  std::vector<std::string> lines;
};

// Writes the record (atomically: a temporary file renamed). "" on success, else why not.
std::string writeRecord(const std::filesystem::path& file, const RunRecord& r);
// Reads a record; nullopt and *error when the file is missing or not a whole record.
std::optional<RunRecord> readRecord(const std::filesystem::path& file, std::string* error);

// Why a record cannot replay on this game ("" when it can): another version or other content.
std::string replayRefusal(const RunRecord& r, const std::filesystem::path& assetsRoot);

}  // namespace app
