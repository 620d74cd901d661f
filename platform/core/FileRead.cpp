/*
 * Checks, reads and opens files, turning away whatever is not a regular file. The check goes by
 * the path alone, so its answer can be outdated by the time the file is opened. The reader and the
 * append opener work the other way round: they open first and then inspect the descriptor, so the
 * file they judge is the file they use.
 */
#include "platform/core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a plain file";
}

std::string refusedKind(mode_t mode) { return std::string("not a regular file (") + kindOf(mode) + ")"; }

std::string tooLarge(size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

}  // namespace

FileCheck checkRegularFile(const std::filesystem::path& file, size_t maxBytes) {
  FileCheck out;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // Only these two errors mean that nothing is there. Any other, such as a denied folder,
    // reports an existing but unusable file, so the caller gets a reason instead of an absence.
    if (errno != ENOENT && errno != ENOTDIR) {
      out.exists = true;
      out.why = std::strerror(errno);
    }
    return out;
  }
  out.exists = true;
  if (!S_ISREG(st.st_mode)) out.why = refusedKind(st.st_mode);
  else if (static_cast<unsigned long long>(st.st_size) > maxBytes) out.why = tooLarge(maxBytes);
  else out.usable = true;
  return out;
}

FileText readRegularFile(const std::filesystem::path& file, size_t maxBytes) {
  FileText out;
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    out.missing = errno == ENOENT || errno == ENOTDIR;
    out.why = out.missing ? "no such file" : std::strerror(errno);
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out.why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    out.why = refusedKind(st.st_mode);
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    out.why = tooLarge(maxBytes);
  } else {
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    bool failed = false;
    // The size from fstat is only a first guess, so reading goes on until read returns 0. With
    // maxBytes 10 and a 10-byte file, the full buffer grows to min(11, 4106) = 11: a read of 0
    // ends the loop and the text is cut to 10, while one more byte makes got 11 and the file is
    // refused.
    for (;;) {
      if (got == text.size()) {
        if (text.size() > maxBytes) break;  // grew past the cap while being read
        text.resize(std::min(maxBytes + 1, text.size() + 4096));
      }
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      // A signal interrupted the call before any byte arrived, so the same read is repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed = true;
        out.why = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (!failed) {
      if (got > maxBytes) {
        out.why = tooLarge(maxBytes);
      } else {
        text.resize(got);
        out.text = std::move(text);
      }
    }
  }
  ::close(fd);
  return out;
}

int openForAppend(const std::filesystem::path& file, std::string& why) {
  const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = errno == ELOOP ? std::string("a symbolic link (not followed)")
          : errno == ENXIO ? refusedKind(S_IFIFO)  // a FIFO nobody reads
                           : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  // Opening can succeed on things other than regular files, so the type is checked on the
  // descriptor, which is closed here because the caller only gets -1.
  if (!statted || !S_ISREG(st.st_mode)) {
    why = statted ? refusedKind(st.st_mode) : std::strerror(errno);
    ::close(fd);
    return -1;
  }
  // Writes block as a regular file's always do; O_NONBLOCK only mattered for the open.
  ::fcntl(fd, F_SETFL, O_APPEND);
  return fd;
}

#ifndef __EMSCRIPTEN__
void dataFolderWritten() {}
#endif

}  // namespace pf
