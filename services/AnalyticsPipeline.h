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

// analytics.jsonl, rotated to analytics.jsonl.1 .. .N when it would pass maxBytes.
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
};

// Batches of OTLP log records to a collector's /v1/logs. One batch in flight; a failed batch
// (after the client's retries) goes back to the front of the queue; the queue holds at most
// maxQueued events and counts what it had to drop. With a pending file, what is still queued
// (or in flight, unconfirmed) when the exporter goes is written there, one toJsonLine event a
// line, and the next exporter reads it back to the front of its queue and removes the file,
// so events logged while the collector is down survive the launch.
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
  // Writes every undelivered event to the pending file (atomically), or removes the file when
  // there is none. The destructor calls it; safe to call more than once.
  void keepPending();

  size_t queued() const { return queue_.size(); }
  uint64_t dropped() const { return dropped_; }
  uint64_t exported() const { return exported_; }
  bool inFlight() const { return inFlight_; }

  static std::string body(const std::vector<AnalyticsEvent>& batch, const Options& o);

private:
  void readPending();
  pf::HttpClient& http_;
  Options o_;
  std::deque<AnalyticsEvent> queue_;
  std::shared_ptr<std::vector<AnalyticsEvent>> inFlightBatch_;  // until its answer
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
