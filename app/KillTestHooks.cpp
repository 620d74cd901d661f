/*
 * Turns three environment variables into a single commit hook on the SQLite store, which journals
 * the rows, kills the process or stops file writes at a chosen commit. The parsers return commit 0
 * for a variable that is unset or rejected, and the installer reads 0 as not asked for. Commits
 * made before the installer runs are not seen by the hook.
 */
#include "app/KillTestHooks.h"

#include "platform/core/Log.h"
#include "platform/store/SqliteStore.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace app {

namespace {

struct KillAt {
  uint64_t commit = 0;  // 0: never
  pf::SqliteStore::CommitStage stage = pf::SqliteStore::CommitStage::Inside;
};

// "3:done" gives commit 3 at stage Done and a bare "3" means inside. An unknown stage or a missing
// number is logged and leaves the kill at never.
KillAt parseKillAt(const char* text) {
  KillAt k;
  if (!text || !*text) return k;
  const std::string s = text;
  const size_t colon = s.find(':');
  char* end = nullptr;
  const unsigned long long n = std::strtoull(s.c_str(), &end, 10);
  const std::string stage = colon == std::string::npos ? "inside" : s.substr(colon + 1);
  if (end == s.c_str() || (stage != "inside" && stage != "done")) {
    pf::log::error("kill test: STAMPEDE_KILL_AT_COMMIT='{}' is not N:inside or N:done; ignored", s);
    return k;
  }
  k.commit = n;
  k.stage = stage == "done" ? pf::SqliteStore::CommitStage::Done : pf::SqliteStore::CommitStage::Inside;
  return k;
}

void writeLine(std::FILE* f, const char* stage, uint64_t commit, const pf::KeyValueStore& store) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::object();
  store.forEach([&rows](const std::string& key, const pf::Value& v) {
    std::visit([&](const auto& x) { rows[key] = x; }, v);
  });
  const nlohmann::ordered_json line = {{"stage", stage}, {"commit", commit}, {"rows", std::move(rows)}};
  // The default strict handling would throw on a stored string that is not valid UTF-8; replace
  // writes a substitute character. Indent -1 keeps the object on one line.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fprintf(f, "%s\n", text.c_str());
  // Into the kernel before the game goes on: a SIGKILL cannot take it back.
  std::fflush(f);
}

uint64_t parseCommitNumber(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text || *end) {
    pf::log::error("kill test: {}='{}' is not a commit number; ignored", name, text);
    return 0;
  }
  return n;
}

// Every later write to a regular file fails with EFBIG instead of raising SIGXFSZ.
void fillTheDisk() {
  // Must come before the limit drops, since the signal's default action ends the process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = 0;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) pf::log::error("kill test: cannot lower the file size limit");
}

}  // namespace

void installKillTestHooks(pf::KeyValueStore& store) {
  const char* journalPath = std::getenv("STAMPEDE_STORE_JOURNAL");
  const KillAt kill = parseKillAt(std::getenv("STAMPEDE_KILL_AT_COMMIT"));
  const uint64_t fullAfter = parseCommitNumber("STAMPEDE_DISK_FULL_AFTER_COMMIT");
  if ((!journalPath || !*journalPath) && kill.commit == 0 && fullAfter == 0) return;
  auto* file = dynamic_cast<pf::SqliteStore*>(&store);
  // With another kind of store the variables have no effect.
  if (!file) return;
  std::shared_ptr<std::FILE> journal;
  if (journalPath && *journalPath) {
    // A shared_ptr runs its deleter even when fopen returned null, hence the test before fclose.
    // The hook's copy keeps the file open after this function returns.
    journal.reset(std::fopen(journalPath, "a"), [](std::FILE* f) {
      if (f) std::fclose(f);
    });
    if (!journal) pf::log::error("kill test: cannot open the journal {}", journalPath);
  }
  if (journal) writeLine(journal.get(), "open", 0, *file);
  file->setCommitHook([journal, kill, fullAfter, file](pf::SqliteStore::CommitStage stage, uint64_t n) {
    if (journal)
      writeLine(journal.get(), stage == pf::SqliteStore::CommitStage::Inside ? "inside" : "done", n, *file);
    // Comes after the journal line, because nothing more runs once SIGKILL is raised.
    if (n == kill.commit && stage == kill.stage) std::raise(SIGKILL);
    // The journal is a file too, so the done line of this commit has to be out before the limit
    // drops.
    if (n == fullAfter && stage == pf::SqliteStore::CommitStage::Done) fillTheDisk();
  });
}

}  // namespace app
