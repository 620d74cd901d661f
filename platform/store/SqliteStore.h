#pragma once
// SQLite backend of the key/value store: one file, one row per key
// (key TEXT PRIMARY KEY, type INTEGER, value). A set outside a transaction scope is its own
// commit; inside one (StoreTransaction) the scope's writes commit together when it ends.
//
// Reads never touch the file: every row is read once when the file opens and kept in memory,
// and writes update that copy. Another process writing the same file is noticed through
// SQLite's data version: each commit checks it inside its write transaction (and rereads the
// rows when it moved), and refresh() checks it on request. So a frame that only reads costs
// no file access at all (ioCounts() lets tests hold that).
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
// line. Every row of ours that still reads from a damaged file is salvaged into the new store
// first, so one bad page does not cost the player's level and gold.
//
// A store that reads but cannot be written (a read-only folder, a lock held by another
// process, a WAL that cannot be opened, a newer format) opens read-only: the real progress is
// shown, writes are held in memory (canSave() is false) and, unless the format is newer, the
// store keeps trying to open the file for writing, at most every retryIntervalMs of pf::clock(),
// when a write or refresh() comes; the first success saves everything held. A commit that
// fails (a full disk) is held and retried the same way. Nothing here throws.
#include "platform/store/KeyValueStore.h"

#include <filesystem>
#include <functional>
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
    int busyTimeoutMs = 2000;        // how long a locked file is waited for
    int64_t retryIntervalMs = 5000;  // between attempts to save held writes
    // One writer per file across processes: a lock on "<file>.lock" is held while open, and a
    // second store asking for it while another process (or store) holds it opens read-only
    // with its progress shown and nothing saved, never retried (it would write over the
    // holder's progress). The lock goes with the process, so a kill never leaves it behind.
    bool exclusive = false;
  };

  enum class OpenStatus {
    Opened,     // an existing store
    Created,    // no file (or an empty one): a new empty store
    Recovered,  // the file was not a usable store; moved to movedTo, salvaged rows kept
    ReadOnly,   // read-write asked, but only reading works (see error): progress shown, not saved
    Failed,     // not open: see error; reads give defaults, writes stay in memory, unsaved
  };
  struct OpenResult {
    OpenStatus status = OpenStatus::Failed;
    std::filesystem::path movedTo;
    size_t salvaged = 0;  // rows read from a damaged file into the new one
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
  // Outside a transaction: true once committed. Inside: true when accepted (the scope's end
  // reports the commit). False when the value is held in memory only (see canSave) or, for a
  // Mode::ReadOnly store, refused.
  bool set(std::string_view key, const Value& value) override;
  bool hasKey(std::string_view key) const override;
  void forEach(const Visitor& visit) const override;
  bool canSave() const override;

  // Takes in what other processes committed since the last look (one data-version query),
  // and retries a held save when one is due. Not needed for this process's own writes.
  void refresh();

  // File accesses since open: statements run to read rows or check the data version, and
  // commits. For tests that hold the frame path to zero reads.
  struct IoCounts {
    uint64_t reads = 0;
    uint64_t commits = 0;
  };
  IoCounts ioCounts() const;
  size_t heldWrites() const;  // written but not yet on disk

  // Saves that did not reach the file since open: writes and outermost scope ends that
  // answered false. The game goes on either way; this is for telling the player (or a script)
  // at the end that progress was lost on the way. lastSaveError() is why the latest one
  // failed, kept after a later save succeeds.
  uint64_t failedSaves() const;
  const std::string& lastSaveError() const;
  // Tries once more now, without waiting for the retry interval, to save every held write
  // (the end of a session). True when nothing is held any more.
  bool saveHeld();

  // The two moments of a commit a kill aims at: its rows are written inside the SQL
  // transaction but COMMIT has not run (Inside), and COMMIT has returned (Done). The number
  // counts commits since open. For the kill-test driver (app/KillTestHooks); set after open.
  enum class CommitStage { Inside, Done };
  using CommitHook = std::function<void(CommitStage, uint64_t commitNumber)>;
  void setCommitHook(CommitHook hook);

protected:
  bool commitTransaction() override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

const char* toString(SqliteStore::OpenStatus s);

}  // namespace pf
