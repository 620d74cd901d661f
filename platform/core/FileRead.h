#pragma once
// Reading and appending files that come from outside the program (the data folder, files named
// on the command line) without trusting them: only regular files are accepted (a FIFO would
// block, a device such as /dev/zero never ends), and never more than a stated number of bytes.
// Every refusal comes with one line of text saying why, for the caller's log line.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace pf {

struct FileCheck {
  bool exists = false;  // something is at the path (a dangling link counts as nothing)
  bool usable = false;  // a regular file within the size cap
  std::string why;      // when exists && !usable: "not a regular file (a FIFO)", "larger than ..."
};

// Looks at the path without opening it for reading (stat, following links).
FileCheck checkRegularFile(const std::filesystem::path& file, size_t maxBytes);

struct FileText {
  std::optional<std::string> text;  // the whole file; empty optional when refused or missing
  bool missing = false;             // nothing at the path (not an error for optional files)
  std::string why;                  // why it was not read; empty when read
  bool ok() const { return text.has_value(); }
};

// The whole file when it is a regular file of at most maxBytes. Opens without blocking (a FIFO
// is refused, not waited on) and reads at most maxBytes + 1 bytes, so a file that grows while
// it is read is refused too.
FileText readRegularFile(const std::filesystem::path& file, size_t maxBytes);

// A descriptor (read and append) for a regular file in a folder the game owns, created (mode 0600)
// when missing. The last path part is never followed as a symbolic link, so a link cannot send
// the game's writes outside the folder, and a FIFO is refused rather than waited on. -1 (with
// `why` filled) when refused; the caller closes the descriptor.
int openForAppend(const std::filesystem::path& file, std::string& why);

// Called after the game wrote a file of its data folder. The browser's data folder lives in the
// page's memory until it is copied to IndexedDB, so there this starts that copy (coalesced, one
// at a time; platform/web); on the desktop the file system has the file already: nothing to do.
void dataFolderWritten();

}  // namespace pf
