/*
 * Picks the data folder from an override and two environment variables, creates it, and returns
 * any failure as text in the result. storePath() then names the store file inside a given folder.
 */
#include "platform/store/DataDir.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <system_error>

namespace pf {
namespace fs = std::filesystem;

fs::path resolveDataDir(const std::string& overrideDir, const char* xdgDataHome, const char* home) {
  if (!overrideDir.empty()) return fs::path(overrideDir);
  // getenv() gives null for an unset variable, so the pointer is tested before it is read.
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute())
    return fs::path(xdgDataHome) / "stampede";
  if (home && *home) return fs::path(home) / ".local" / "share" / "stampede";
  return fs::path("stampede-data");
}

DataDirResult dataDir(const std::string& overrideDir) {
  DataDirResult r;
  r.path = resolveDataDir(overrideDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::error_code ec;
  fs::create_directories(r.path, ec);
  if (ec) {
    r.error = ec.message();
  } else if (!fs::is_directory(r.path, ec)) {
    r.error = "exists and is not a folder";
  }
  if (!r.ok()) log::error("store: data folder {} unusable: {}", r.path.string(), r.error);
  return r;
}

fs::path storePath(const fs::path& dir) { return dir / kStoreFileName; }

}  // namespace pf
