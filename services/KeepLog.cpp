#include "services/KeepLog.h"

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>
#include <system_error>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace keeplog {

namespace {

std::string replaceAll(std::string s, char from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == from) out += to;
    else out += c;
  }
  return out;
}

// With every ';' replaced, the separator cannot appear inside a value: "a;s;b" in a URL becomes
// "a%3Bs%3Bb". Escaping '\r' also keeps parse() from trimming it off the end of a line.
std::string lineSafe(std::string s, std::string_view semicolon) {
  s = replaceAll(std::move(s), ';', semicolon);
  s = replaceAll(std::move(s), '\n', "\\n");
  return replaceAll(std::move(s), '\r', "\\r");
}

// The number must fill the whole field: "12x", empty text and values too large for T are refused.
// After a false result out may already hold a partial value, so it must not be used.
template <typename T>
bool wholeNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string formatLine(const ObjectLog& rec) {
  // The URL's query values are already percent-encoded, and JSON text escapes its own line
  // breaks; the replacements only matter for text that did not come from those writers.
  return std::to_string(rec.logId) + std::string(kSeparator) + std::to_string(rec.tryCount) +
         std::string(kSeparator) + lineSafe(rec.url, "%3B") + std::string(kSeparator) +
         lineSafe(rec.jsonData, "\\u003b");
}

std::string formatTried(int64_t logId, int tryCount) {
  return "tried" + std::string(kSeparator) + std::to_string(logId) + std::string(kSeparator) + std::to_string(tryCount);
}

std::string formatSent(int64_t logId) { return "sent" + std::string(kSeparator) + std::to_string(logId); }

ReadResult parse(std::string_view text, int64_t nowMs) {
  ReadResult out;
  struct Entry {
    ObjectLog rec;
    bool sent = false;
  };
  std::vector<Entry> entries;
  std::unordered_map<int64_t, size_t> latest;  // logId -> its latest event line not yet sent
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;

    std::vector<std::string_view> fields;
    size_t at = 0;
    for (;;) {
      const size_t sep = line.find(kSeparator, at);
      if (sep == std::string_view::npos) {
        fields.push_back(line.substr(at));
        break;
      }
      fields.push_back(line.substr(at, sep - at));
      at = sep + kSeparator.size();
    }
    int64_t markId = 0;
    int markTries = 0;
    if (fields.size() == 3 && fields[0] == "tried" && wholeNumber(fields[1], markId) && wholeNumber(fields[2], markTries)) {
      ++out.marks;
      if (const auto it = latest.find(markId); it != latest.end()) entries[it->second].rec.tryCount = markTries;
      continue;
    }
    if (fields.size() == 2 && fields[0] == "sent" && wholeNumber(fields[1], markId)) {
      ++out.marks;
      if (const auto it = latest.find(markId); it != latest.end()) {
        entries[it->second].sent = true;
        latest.erase(it);
      }
      continue;
    }
    ObjectLog rec;
    if (fields.size() != 4 || !wholeNumber(fields[0], rec.logId) || !wholeNumber(fields[1], rec.tryCount)) {
      ++out.malformed;
      pf::log::warn("mysdk: log.dat line {} skipped: not a kept event", lineNo);
      continue;
    }
    rec.url = std::string(fields[2]);
    rec.jsonData = std::string(fields[3]);
    latest[rec.logId] = entries.size();
    entries.push_back({std::move(rec), false});
  }
  std::set<int64_t> ids;
  for (auto& e : entries) {
    if (e.sent) continue;
    ObjectLog& rec = e.rec;
    // Compared against now minus the age, never by subtracting the file's value (no overflow).
    const bool old = rec.logId < nowMs - kMaxAgeMs;
    if (rec.tryCount >= kMaxTries && old) {
      ++out.expired;
      continue;
    }
    // Marks name events by logId, so the events kept must not share one.
    bool unique = ids.insert(rec.logId).second;
    while (!unique && rec.logId < INT64_MAX) {
      ++rec.logId;
      out.renumbered = true;
      unique = ids.insert(rec.logId).second;
    }
    if (!unique) {  // only a file made by hand gets here: ids at the very end of the range
      ++out.malformed;
      continue;
    }
    out.records.push_back(std::move(rec));
  }
  return out;
}


// write() may take less than it is given; a short or failed write is a failed save.
static bool writeKeepText(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool appendLines(const std::filesystem::path& file, const std::vector<std::string>& lines, bool durable) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  std::string why;
  const int fd = pf::openForAppend(file, why);
  if (fd < 0) {
    pf::log::warn("mysdk: {} not appended to: {}", file.filename().string(), why);
    return false;
  }
  // A file that does not end its last line (written by hand, or cut short) must not have the
  // first appended line glued to it.
  char last = '\n';
  if (const off_t size = ::lseek(fd, 0, SEEK_END); size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
    text.insert(text.begin(), '\n');
  bool ok = writeKeepText(fd, text);
  if (ok && durable) ok = ::fdatasync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) pf::log::warn("mysdk: {} append failed", file.filename().string());
  else pf::dataFolderWritten();
  return ok;
}

bool writeTextAtomic(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  const std::string name = file.filename().string();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    pf::log::warn("mysdk: {} not written: cannot create {}", name, tmp.string());
    return false;
  }
  bool ok = writeKeepText(fd, text);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    pf::log::warn("mysdk: {} not written: {}", name, file.string());
  } else {
    pf::dataFolderWritten();
  }
  return ok;
}

bool writeAtomic(const std::filesystem::path& file, const std::vector<ObjectLog>& records) {
  std::string text;
  // An empty list produces an empty file, which parse() reads back as no records.
  for (const auto& r : records) text += formatLine(r) + "\n";
  return writeTextAtomic(file, text);
}

}  // namespace keeplog
