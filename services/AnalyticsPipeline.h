#pragma once
// Where analytics events go on this build: every event is appended as one JSON line to a
// rotating file in the data folder, and, when a collector address is configured, exported in
// batches as OpenTelemetry logs over OTLP/HTTP with JSON bodies. Main loop only; the export
// requests run on the HTTP client's worker.
#include "platform/net/HttpClient.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct AnalyticsEvent {
  using Value = std::variant<int64_t, std::string>;
  std::string name;
  std::vector<std::pair<std::string, Value>> params;
  std::string stream = "analytics";  // "analytics" or "attribution"
  int64_t timeMs = 0;
};

// analytics.jsonl, rotated to analytics.jsonl.1 .. .N when it would pass maxBytes. Only a
// regular file in the data folder is written: a symbolic link there is not followed (events
// never land outside the folder) and a FIFO is not waited on; the first refusal is one line.
class AnalyticsFile {
public:
  AnalyticsFile(std::filesystem::path dir, size_t maxBytes = 1 << 20, int keep = 3);
  bool append(const AnalyticsEvent& e);
  std::filesystem::path path() const { return dir_ / "analytics.jsonl"; }
  static std::string toJsonLine(const AnalyticsEvent& e);
  // The reverse of toJsonLine; false for a line that is not one event.
  static bool fromJsonLine(const std::string& line, AnalyticsEvent& out);

private:
  void rotate();
  std::filesystem::path dir_;
  size_t maxBytes_;
  int keep_;
  bool refusalLogged_ = false;
};

// Batches of OTLP log records to a collector's /v1/logs. One batch in flight. Following
// OTLP/HTTP, only 429, 502, 503, 504 and no answer at all are retried (by the client, with
// back-off); a batch that still fails goes back to the front of the queue, and one the
// collector refused with any other status (400, 413, ...) is dropped with one log line. The
// queue holds at most maxQueued events and counts what it had to drop.
// With a pending file, every queued event is appended to it as it is queued (one toJsonLine
// event a line, with its sequence number "seq"), and a confirmed or refused batch appends
// {"done":seq}: every event up to that number is finished. The file is compacted (rewritten
// with the unfinished events) once finished lines outweigh the rest, and at exit. The next
// exporter reads the unfinished events back to the front of its queue, so a kill at any
// moment loses nothing queued; a batch unanswered at a kill or exit may arrive twice.
class OtlpLogExporter {
public:
  struct Options {
    std::string url;  // "http://127.0.0.1:4318/v1/logs"
    size_t maxQueued = 2000;
    size_t batchSize = 50;
    int64_t flushEveryMs = 5000;  // a partial batch waits at most this long (game clock)
    int maxAttempts = 4;
    int64_t backoffMs = 2000;
    std::string serviceName = "stampede";
    std::string serviceVersion = "101";
    std::filesystem::path pendingFile;  // empty: the queue lives in memory only
  };
  OtlpLogExporter(pf::HttpClient& http, Options options);
  ~OtlpLogExporter();

  void add(const AnalyticsEvent& e);
  // Main loop, each frame: sends a batch when one is full or the flush time has come.
  void pump();
  void flush();  // sends what is queued now (one batch)
  // Compacts the pending file to exactly the unfinished events (atomic rewrite), or removes it
  // when there is none. The destructor calls it; safe to call more than once.
  void keepPending();
  // OTLP/HTTP's retry rule: no answer, 429, 502, 503 or 504.
  static bool retryable(const pf::HttpResponse& response);

  size_t queued() const { return queue_.size(); }
  uint64_t dropped() const { return dropped_; }
  uint64_t exported() const { return exported_; }
  bool inFlight() const { return inFlight_; }

  static std::string body(const std::vector<AnalyticsEvent>& batch, const Options& o);
  // The pending file's line of one queued event.
  static std::string pendingLine(const AnalyticsEvent& e, int64_t seq);
  // Lines in the pending file now, for the compaction rule and its tests.
  size_t pendingFileLines() const { return fileLines_; }

private:
  struct Queued {
    AnalyticsEvent event;
    int64_t seq = 0;
  };
  void readPending();
  void enqueue(Queued q);
  void appendPending(const std::string& line);
  void finishedThrough(int64_t seq);
  void compactIfWorthIt();
  void rewritePending();
  pf::HttpClient& http_;
  Options o_;
  std::deque<Queued> queue_;
  std::shared_ptr<std::vector<Queued>> inFlightBatch_;  // until its answer
  int64_t nextSeq_ = 1;
  size_t fileLines_ = 0;  // lines in the pending file since it was last rewritten
  bool inFlight_ = false;
  uint64_t dropped_ = 0;
  uint64_t exported_ = 0;
  int64_t lastFlushMs_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The process-wide pipeline FIRhelper and AdjustHelper write to. Both parts are optional:
// without a data folder nothing is written to disk, without an exporter nothing is sent.
struct AnalyticsPipeline {
  AnalyticsFile* file = nullptr;
  OtlpLogExporter* exporter = nullptr;
  std::function<void(const AnalyticsEvent&)> observer;  // sees every event (tools, tests)
  void record(AnalyticsEvent e);
};
AnalyticsPipeline& analyticsPipeline();
