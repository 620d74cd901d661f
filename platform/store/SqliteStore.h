#pragma once
// SQLite backend of the key/value store: one file, one row per key
// (key TEXT PRIMARY KEY, type INTEGER, value), every set its own autocommit transaction.
//
// Durability: WAL journal with synchronous=NORMAL by default. A set returns only after its
// commit is in the WAL file, so every acknowledged write survives the process being killed
// (kill -9, a crash, Android killing the app): the data is in the OS's page cache and the
// next open replays it. Only a power loss or kernel crash can drop the last few commits, and
// even then the file stays consistent. Durability::Full also fsyncs each commit, which
// closes that window at the cost of a disk flush per write (see bench/platform/StoreBench).
//
// A file that is not a store (random bytes, a text file, a damaged database, a SQLite file
// of someone else's schema) is moved aside as "<name>.corrupt-<UTC timestamp>" with one log
// line, and the store starts empty. Nothing here throws.
#include "platform/store/KeyValueStore.h"

#include <filesystem>
#include <memory>
#include <string>

namespace pf {

class SqliteStore final : public KeyValueStore {
public:
  enum class Mode {
    ReadWrite,  // creates the file if missing, recovers from a damaged one
    ReadOnly,   // never writes the file: a damaged or missing file is an error
  };
  enum class Durability { Normal, Full };
  struct Options {
    Mode mode = Mode::ReadWrite;
    Durability durability = Durability::Normal;
  };

  enum class OpenStatus {
    Opened,     // an existing store
    Created,    // no file (or an empty one): a new empty store
    Recovered,  // the file was not a usable store; moved to movedTo, started empty
    Failed,     // not open: see error; reads give defaults, writes fail
  };
  struct OpenResult {
    OpenStatus status = OpenStatus::Failed;
    std::filesystem::path movedTo;
    std::string error;
    bool ok() const { return status != OpenStatus::Failed; }
    explicit operator bool() const { return ok(); }
  };

  SqliteStore();
  ~SqliteStore() override;

  // Closes any open file first.
  OpenResult open(const std::filesystem::path& path, Options options);
  OpenResult open(const std::filesystem::path& path);  // read-write, Durability::Normal
  void close();
  bool isOpen() const;
  bool isReadOnly() const;
  const std::filesystem::path& path() const;

  // Reads the store file at path into dst without ever writing the file (the level
  // inspector works on such a copy).
  static OpenResult copyInto(const std::filesystem::path& path, KeyValueStore& dst);

  std::optional<Value> get(std::string_view key) const override;
  bool set(std::string_view key, const Value& value) override;
  bool hasKey(std::string_view key) const override;
  void forEach(const Visitor& visit) const override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

const char* toString(SqliteStore::OpenStatus s);

}  // namespace pf
