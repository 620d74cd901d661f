#pragma once
// The keep file of undelivered backend events ("log.dat" in the data folder): one line per
// event, "logId;s;tryCount;s;url;s;json". Text handling only, apart from the scene and the
// network, so the reader can be fuzzed alone.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct ObjectLog {
  int64_t logId = 0;   // epoch ms when first kept
  std::string url;     // the complete request URL
  std::string jsonData;
  int tryCount = 0;    // resend attempts so far
  uint64_t serial = 0; // in memory only: tells records apart when two share a logId
};

namespace keeplog {

inline constexpr std::string_view kSeparator = ";s;";
inline constexpr int64_t kMaxAgeMs = 259'200'000;  // 72 hours
inline constexpr int kMaxTries = 4;

// The line form. A ';' inside the JSON (only possible within a string) is written as \u003b
// and one in the URL as %3B, and line breaks cannot occur in either, so no value can split
// or end a line; readers of the old form read these lines unchanged.
std::string formatLine(const ObjectLog& rec);

struct ReadResult {
  std::vector<ObjectLog> records;  // kept in file order
  int malformed = 0;               // lines that are not four fields with numeric first two
  int expired = 0;                 // tried kMaxTries times or more and older than 72 hours
};
// Blank lines are ignored; a trailing '\r' is tolerated.
ReadResult parse(std::string_view text, int64_t nowMs);

// Whole-file rewrite: temporary file, flush, fsync, rename. False (logged) when it failed,
// in which case the old file is untouched.
bool writeAtomic(const std::filesystem::path& file, const std::vector<ObjectLog>& records);
// The same rewrite for any text (other files of the data folder that must never be half written).
bool writeTextAtomic(const std::filesystem::path& file, const std::string& text);

}  // namespace keeplog
