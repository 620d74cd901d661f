#pragma once
// The keep file of undelivered backend events ("log.dat" in the data folder): one line per
// event, "logId;s;tryCount;s;url;s;json". The file is an append log: a kept event is appended,
// and a resend appends a short mark instead of rewriting the file ("tried;s;logId;s;tryCount"
// when it starts, "sent;s;logId" once the backend confirmed it); a mark refers to the latest
// event line before it with that logId. The owner rewrites the file whole (compaction) once
// marks and finished events outweigh the events still kept, so keeping and draining N events
// writes O(N) bytes. A file without marks is the older whole-file form and reads the same.
// Text handling only, apart from the scene and the network, so the reader can be fuzzed alone.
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
  uint64_t serial = 0; // in memory only: tells records apart in the resend's answer
};

namespace keeplog {

inline constexpr std::string_view kSeparator = ";s;";
inline constexpr int64_t kMaxAgeMs = 259'200'000;  // 72 hours
inline constexpr int kMaxTries = 4;
// What the reader accepts: far above what kMaxKept events of the game's own make take.
inline constexpr size_t kMaxFileBytes = 16u << 20;
// The backlog is bounded: past this many kept events the oldest gives way (logged), so a
// backend that stays away for weeks cannot grow the file past what the next launch reads.
inline constexpr size_t kMaxKept = 10'000;

// The line form. A ';' inside the JSON (only possible within a string) is written as \u003b
// and one in the URL as %3B, and line breaks cannot occur in either, so no value can split
// or end a line; readers of the old form read these lines unchanged.
std::string formatLine(const ObjectLog& rec);
// The marks of a resend (no line break).
std::string formatTried(int64_t logId, int tryCount);
std::string formatSent(int64_t logId);

struct ReadResult {
  std::vector<ObjectLog> records;  // kept in file order, marks applied, logIds made unique
  int malformed = 0;               // lines that are neither an event nor a mark
  int expired = 0;                 // tried kMaxTries times or more and older than 72 hours
  int marks = 0;                   // mark lines (a file with any wants a compaction)
  bool renumbered = false;         // two kept events shared a logId; the later one moved on
};
// Blank lines are ignored; a trailing '\r' is tolerated.
ReadResult parse(std::string_view text, int64_t nowMs);

// Appends lines (each given without its line break) to the file, creating it; durable=true
// also syncs the data to the disk before returning. False (logged) when the file cannot take
// them: a symbolic link or anything but a regular file is refused, never written through.
bool appendLines(const std::filesystem::path& file, const std::vector<std::string>& lines, bool durable);

// Whole-file rewrite: temporary file, flush, fsync, rename. False (logged) when it failed,
// in which case the old file is untouched.
bool writeAtomic(const std::filesystem::path& file, const std::vector<ObjectLog>& records);
// The same rewrite for any text (other files of the data folder that must never be half written).
bool writeTextAtomic(const std::filesystem::path& file, const std::string& text);

}  // namespace keeplog
