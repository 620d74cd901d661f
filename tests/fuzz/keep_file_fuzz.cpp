// The keep file reader: whatever the file holds, every record it keeps writes back as one
// line that reads back as the same record, no line yields more than one record, and no two
// records share a logId (the resend marks name records by it).
#include "fuzz/FuzzCheck.h"
#include "services/KeepLog.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

int fuzzKeepFile(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int64_t now = 1'700'000'000'000;
  const keeplog::ReadResult r = keeplog::parse(text, now);
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  FUZZ_CHECK(r.records.size() + static_cast<size_t>(r.malformed) + static_cast<size_t>(r.expired) <= lines);
  std::set<int64_t> ids;
  for (const auto& rec : r.records) {
    FUZZ_CHECK(ids.insert(rec.logId).second);
    const std::string line = keeplog::formatLine(rec);
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    const keeplog::ReadResult back = keeplog::parse(line, now);
    FUZZ_CHECK(back.records.size() == 1);
    FUZZ_CHECK(back.records[0].logId == rec.logId && back.records[0].tryCount == rec.tryCount);
    FUZZ_CHECK(keeplog::formatLine(back.records[0]) == line);
  }
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzKeepFile(data, size); }
#endif
