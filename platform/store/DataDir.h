#pragma once
// The user data folder, where the store file lives:
//   --data-dir DIR if given, else $XDG_DATA_HOME/stampede, else $HOME/.local/share/stampede.
// A relative or empty XDG_DATA_HOME is ignored, as the XDG base-directory rules say.
#include <filesystem>
#include <string>

namespace pf {

inline constexpr const char* kStoreFileName = "store.db";

// Pure resolution (no file system access); null or empty values count as unset. Without any
// usable value the answer is "stampede-data" in the working directory.
std::filesystem::path resolveDataDir(const std::string& overrideDir, const char* xdgDataHome,
                                     const char* home);

struct DataDirResult {
  std::filesystem::path path;
  std::string error;  // empty when the folder exists (or was created)
  bool ok() const { return error.empty(); }
};

// Resolves from the environment and creates the folder (and parents) if missing.
DataDirResult dataDir(const std::string& overrideDir = {});

// dir / "store.db".
std::filesystem::path storePath(const std::filesystem::path& dir);

}  // namespace pf
