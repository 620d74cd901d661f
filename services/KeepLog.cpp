/*
 * Turns undelivered event records into single text lines and back, and replaces files as a whole.
 * formatLine() strips the characters that could break the line form, which lets parse() split on
 * the separator without any unescaping. parse() skips damaged lines and drops records that are
 * both old and often tried. Writing goes through a temporary file that takes the real name only
 * after its content has been flushed.
 */
#include "services/KeepLog.h"

#include "platform/core/Log.h"

#include <charconv>
#include <cstdio>
#include <system_error>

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

ReadResult parse(std::string_view text, int64_t nowMs) {
  ReadResult out;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank lines are skipped, so the warning names the real line of the file.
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
    ObjectLog rec;
    if (fields.size() != 4 || !wholeNumber(fields[0], rec.logId) || !wholeNumber(fields[1], rec.tryCount)) {
      ++out.malformed;
      pf::log::warn("mysdk: log.dat line {} skipped: not a kept event", lineNo);
      continue;
    }
    rec.url = std::string(fields[2]);
    rec.jsonData = std::string(fields[3]);
    // Compared against now minus the age, never by subtracting the file's value (no overflow).
    const bool old = rec.logId < nowMs - kMaxAgeMs;
    // Both conditions are needed: a record tried 5 times but 10 hours old stays, and so does one
    // tried 3 times, however old.
    if (rec.tryCount >= kMaxTries && old) {
      ++out.expired;
      continue;
    }
    out.records.push_back(std::move(rec));
  }
  return out;
}

bool writeTextAtomic(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path tmp = file;
  // The temporary file sits beside the target, so the rename stays within one file system and
  // swaps the content in one step.
  tmp += ".tmp";
  const std::string name = file.filename().string();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    pf::log::warn("mysdk: {} not written: cannot create {}", name, tmp.string());
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    // write() may take only part of the text, so the loop goes on from the bytes already done.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename; otherwise a crash could leave the real name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close() stands first in the expression so that the descriptor is released even after an
  // earlier failure.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    pf::log::warn("mysdk: {} not written: {}", name, file.string());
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
