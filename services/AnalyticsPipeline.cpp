#include "services/AnalyticsPipeline.h"

#include "platform/core/Clock.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "services/KeepLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

using ojson = nlohmann::ordered_json;

// A keep of 0 or less is raised to 1, so rotate has at least one step and the full file is moved
// aside before a new one starts.
AnalyticsFile::AnalyticsFile(std::filesystem::path dir, size_t maxBytes, int keep)
    : dir_(std::move(dir)), maxBytes_(maxBytes), keep_(keep < 1 ? 1 : keep) {}

namespace {

// The pending file is read back at start; far above maxQueued events of the game's own make.
constexpr size_t kMaxPendingBytes = 16u << 20;

ojson eventJson(const AnalyticsEvent& e, ojson j = ojson::object()) {
  j["time"] = e.timeMs;
  j["stream"] = e.stream;
  j["event"] = e.name;
  ojson params = ojson::object();
  for (const auto& [k, v] : e.params) {
    if (const auto* i = std::get_if<int64_t>(&v)) params[k] = *i;
    else params[k] = std::get<std::string>(v);
  }
  j["params"] = std::move(params);
  return j;
}

// Invalid UTF-8 in a name is replaced rather than throwing out of the frame loop.
std::string dumpLine(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

}  // namespace

std::string AnalyticsFile::toJsonLine(const AnalyticsEvent& e) { return dumpLine(eventJson(e)); }

std::string OtlpLogExporter::pendingLine(const AnalyticsEvent& e, int64_t seq) {
  ojson j;
  j["seq"] = seq;
  return dumpLine(eventJson(e, std::move(j)));
}

bool AnalyticsFile::fromJsonLine(const std::string& line, AnalyticsEvent& out) {
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object, so
  // the next check rejects it along with arrays and bare numbers.
  const ojson j = ojson::parse(line, nullptr, false);
  if (!j.is_object()) return false;
  const auto time = j.find("time");
  const auto stream = j.find("stream");
  const auto event = j.find("event");
  const auto params = j.find("params");
  if (time == j.end() || !time->is_number_integer() || stream == j.end() || !stream->is_string() ||
      event == j.end() || !event->is_string() || params == j.end() || !params->is_object())
    return false;
  AnalyticsEvent e;
  e.timeMs = time->get<int64_t>();
  e.stream = stream->get<std::string>();
  e.name = event->get<std::string>();
  for (const auto& [k, v] : params->items()) {
    if (v.is_number_integer()) e.params.emplace_back(k, v.get<int64_t>());
    else if (v.is_string()) e.params.emplace_back(k, v.get<std::string>());
    else return false;
  }
  // Assigned only after every parameter has passed its type check, so a rejected line leaves the
  // caller's event untouched.
  out = std::move(e);
  return true;
}

void AnalyticsFile::rotate() {
  std::error_code ec;
  const auto base = path();
  // Goes from the highest number down so that no file is overwritten before it has moved. With
  // keep 3, .2 becomes .3 (replacing the oldest), .1 becomes .2, and the live file becomes .1.
  for (int i = keep_; i >= 1; --i) {
    auto from = i == 1 ? base : std::filesystem::path(base.string() + "." + std::to_string(i - 1));
    auto to = std::filesystem::path(base.string() + "." + std::to_string(i));
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
  }
}

bool AnalyticsFile::append(const AnalyticsEvent& e) {
  const std::string line = toJsonLine(e) + "\n";
  std::string why;
  int fd = pf::openForAppend(path(), why);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) + line.size() > maxBytes_) {
    ::close(fd);
    rotate();
    fd = pf::openForAppend(path(), why);
  }
  if (fd < 0) {
    if (!refusalLogged_) pf::log::warn("analytics: {} not written: {}", path().string(), why);
    refusalLogged_ = true;
    return false;
  }
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return ok;
}

OtlpLogExporter::OtlpLogExporter(pf::HttpClient& http, Options options) : http_(http), o_(std::move(options)) {
  // Counting from construction gives the first partial batch the full flushEveryMs to fill,
  // instead of making it due on the first pump.
  lastFlushMs_ = pf::clock().nowMs();
  readPending();
}

OtlpLogExporter::~OtlpLogExporter() {
  *alive_ = false;
  keepPending();
}

bool OtlpLogExporter::retryable(const pf::HttpResponse& r) {
  return r.status == 0 || r.status == 429 || r.status == 502 || r.status == 503 || r.status == 504;
}

void OtlpLogExporter::readPending() {
  if (o_.pendingFile.empty()) return;
  const std::string name = o_.pendingFile.filename().string();
  const pf::FileText in = pf::readRegularFile(o_.pendingFile, kMaxPendingBytes);
  if (!in.ok()) {
    if (in.missing) return;
    pf::log::warn("mysdk: {} ignored: {}; a new one replaces it", name, in.why);
    rewritePending();
    return;
  }
  int malformed = 0;
  bool olderForm = false;
  int64_t doneThrough = 0;
  std::vector<Queued> read;
  const std::string& text = *in.text;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    ++fileLines_;
    const ojson j = ojson::parse(line, nullptr, false);
    if (j.is_object() && j.size() == 1 && j.contains("done") && j["done"].is_number_integer()) {
      doneThrough = std::max(doneThrough, j["done"].get<int64_t>());
      continue;
    }
    Queued q;
    if (!AnalyticsFile::fromJsonLine(line, q.event)) {
      ++malformed;
      continue;
    }
    // Lines of the older form carry no number: they follow whatever came before them, and the
    // file is rewritten with numbers.
    const auto seq = j.find("seq");
    const bool numbered = seq != j.end() && seq->is_number_integer();
    olderForm = olderForm || !numbered;
    q.seq = numbered ? seq->get<int64_t>() : nextSeq_;
    nextSeq_ = std::max(nextSeq_, q.seq + 1);
    read.push_back(std::move(q));
  }
  if (malformed > 0) pf::log::warn("mysdk: {}: {} malformed lines skipped", name, malformed);
  for (auto& q : read)
    if (q.seq > doneThrough) enqueue(std::move(q));
  // From here the file holds exactly the queue; later lines are appended to it.
  if (olderForm || fileLines_ != queue_.size()) rewritePending();
}

void OtlpLogExporter::rewritePending() {
  if (o_.pendingFile.empty()) return;
  std::string text;
  size_t lines = 0;
  // An unanswered batch is older than the queue; it may reach the collector a second time.
  if (inFlight_ && inFlightBatch_)
    for (const auto& q : *inFlightBatch_) text += pendingLine(q.event, q.seq) + "\n", ++lines;
  for (const auto& q : queue_) text += pendingLine(q.event, q.seq) + "\n", ++lines;
  std::error_code ec;
  if (text.empty()) {
    std::filesystem::remove(o_.pendingFile, ec);  // a link or FIFO goes too, never its target
    fileLines_ = 0;
  } else if (keeplog::writeTextAtomic(o_.pendingFile, text)) {
    fileLines_ = lines;
  }
}

void OtlpLogExporter::keepPending() {
  if (o_.pendingFile.empty()) return;
  const size_t live = queue_.size() + (inFlight_ && inFlightBatch_ ? inFlightBatch_->size() : 0);
  if (fileLines_ != live) rewritePending();
}

void OtlpLogExporter::appendPending(const std::string& line) {
  if (o_.pendingFile.empty()) return;
  // No sync: the page cache outlives a killed process; compaction syncs its rewrite.
  if (keeplog::appendLines(o_.pendingFile, {line}, false)) ++fileLines_;
  else rewritePending();  // the path is replaced by a regular file holding the queue
}

void OtlpLogExporter::finishedThrough(int64_t seq) {
  if (o_.pendingFile.empty()) return;
  ojson j;
  j["done"] = seq;
  appendPending(j.dump());
  compactIfWorthIt();
}

void OtlpLogExporter::compactIfWorthIt() {
  if (o_.pendingFile.empty()) return;
  const size_t live = queue_.size() + (inFlight_ && inFlightBatch_ ? inFlightBatch_->size() : 0);
  // Finished and dropped lines are rewritten away once they are as many as the unfinished ones
  // (and a few dozen, or nothing is left), so each event is written a bounded number of times
  // and a collector that stays away cannot grow the file past about twice the queue.
  const size_t dead = fileLines_ > live ? fileLines_ - live : 0;
  if (dead > 0 && dead >= live && (dead >= 64 || live == 0)) rewritePending();
}

void OtlpLogExporter::enqueue(Queued q) {
  if (queue_.size() >= o_.maxQueued) {
    queue_.pop_front();  // the oldest goes: recent events say more about a live problem
    ++dropped_;
  }
  queue_.push_back(std::move(q));
}

void OtlpLogExporter::add(const AnalyticsEvent& e) {
  Queued q{e, nextSeq_++};
  const std::string line = o_.pendingFile.empty() ? std::string() : pendingLine(q.event, q.seq);
  enqueue(std::move(q));
  appendPending(line);
  compactIfWorthIt();  // a full queue drops its oldest: that line is dead in the file
}

namespace {
ojson attr(const std::string& key, const AnalyticsEvent::Value& v) {
  ojson value;
  // OTLP JSON writes 64-bit integers as decimal strings.
  if (const auto* i = std::get_if<int64_t>(&v)) value["intValue"] = std::to_string(*i);
  else value["stringValue"] = std::get<std::string>(v);
  return ojson{{"key", key}, {"value", value}};
}
}  // namespace

std::string OtlpLogExporter::body(const std::vector<AnalyticsEvent>& batch, const Options& o) {
  ojson records = ojson::array();
  for (const auto& e : batch) {
    ojson attrs = ojson::array();
    attrs.push_back(attr("event.name", e.name));
    attrs.push_back(attr("event.stream", e.stream));
    for (const auto& [k, v] : e.params) attrs.push_back(attr(k, v));
    // Appending six zeros turns milliseconds into nanoseconds as text, without a multiplication
    // that could overflow: 1500 becomes "1500000000".
    const std::string nanos = std::to_string(e.timeMs) + "000000";
    records.push_back(ojson{{"timeUnixNano", nanos},
                            {"observedTimeUnixNano", nanos},
                            {"severityNumber", 9},
                            {"severityText", "INFO"},
                            {"body", ojson{{"stringValue", e.name}}},
                            {"attributes", attrs}});
  }
  ojson resource = {{"attributes", ojson::array({attr("service.name", o.serviceName),
                                                 attr("service.version", o.serviceVersion)})}};
  ojson doc = {{"resourceLogs", ojson::array({ojson{
                                   {"resource", resource},
                                   {"scopeLogs", ojson::array({ojson{{"scope", ojson{{"name", "stampede.analytics"}}},
                                                                     {"logRecords", records}}})}}})}};
  return doc.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

void OtlpLogExporter::pump() {
  if (inFlight_ || queue_.empty()) return;
  // With the default batch size of 50 and 120 events queued, two batches go out as soon as the
  // previous one is answered; the remaining 20 wait until flushEveryMs has passed since the last
  // send began.
  if (queue_.size() >= o_.batchSize || pf::clock().nowMs() - lastFlushMs_ >= o_.flushEveryMs) flush();
}

void OtlpLogExporter::flush() {
  if (inFlight_ || queue_.empty() || o_.url.empty()) return;
  lastFlushMs_ = pf::clock().nowMs();
  auto batch = std::make_shared<std::vector<Queued>>();
  std::vector<AnalyticsEvent> events;
  while (!queue_.empty() && batch->size() < o_.batchSize) {
    events.push_back(queue_.front().event);
    batch->push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  pf::HttpRequest req;
  req.method = "POST";
  req.url = o_.url;
  req.contentType = "application/json";
  req.body = body(events, o_);
  req.maxAttempts = o_.maxAttempts;
  req.backoffMs = o_.backoffMs;
  req.retryable = &OtlpLogExporter::retryable;
  inFlight_ = true;
  inFlightBatch_ = batch;
  std::weak_ptr<bool> alive = alive_;
  http_.send(std::move(req), [this, alive, batch](const pf::HttpResponse& r) {
    if (alive.expired() || !*alive.lock()) return;
    inFlight_ = false;
    inFlightBatch_.reset();
    // The batch was the oldest of what is unfinished, so its last number finishes all before it.
    const int64_t last = batch->back().seq;
    if (r.ok) {
      exported_ += batch->size();
      finishedThrough(last);
      return;
    }
    if (!retryable(r)) {
      // The collector read the batch and will never take it: sending it again cannot help.
      pf::log::warn("analytics: collector refused {} events ({}); dropped", batch->size(), r.error);
      dropped_ += batch->size();
      finishedThrough(last);
      return;
    }
    pf::log::warn("analytics: export of {} events failed: {}", batch->size(), r.error);
    // Back to the front, in order, as far as the queue has room.
    for (auto it = batch->rbegin(); it != batch->rend(); ++it) {
      if (queue_.size() >= o_.maxQueued) {
        ++dropped_;
        continue;
      }
      queue_.push_front(std::move(*it));
    }
    compactIfWorthIt();
  });
}

void AnalyticsPipeline::record(AnalyticsEvent e) {
  // A time of 0 means not yet stamped. Stamping before the outputs run gives the file, the
  // observer and the exporter the same time.
  if (e.timeMs == 0) e.timeMs = pf::clock().nowMs();
  if (file && !file->append(e)) pf::log::warn("analytics: cannot write {}", file->path().string());
  if (observer) observer(e);
  if (exporter) exporter->add(e);
}

AnalyticsPipeline& analyticsPipeline() {
  static AnalyticsPipeline p;
  return p;
}
