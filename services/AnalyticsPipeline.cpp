/*
 * Stamps analytics events and passes them to up to three outputs: a size-limited file of JSON
 * lines, an observer callback and an export queue. Recording only queues an event for export; pump
 * must be called regularly to send batches, one at a time. A batch leaves the queue when sent and
 * returns to its front on failure. At shutdown the undelivered events are saved in the same line
 * format as the file, and the next exporter loads them in its constructor.
 */
#include "services/AnalyticsPipeline.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "services/KeepLog.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

using ojson = nlohmann::ordered_json;

// A keep of 0 or less is raised to 1, so rotate has at least one step and the full file is moved
// aside before a new one starts.
AnalyticsFile::AnalyticsFile(std::filesystem::path dir, size_t maxBytes, int keep)
    : dir_(std::move(dir)), maxBytes_(maxBytes), keep_(keep < 1 ? 1 : keep) {}

std::string AnalyticsFile::toJsonLine(const AnalyticsEvent& e) {
  ojson j;
  j["time"] = e.timeMs;
  j["stream"] = e.stream;
  j["event"] = e.name;
  ojson params = ojson::object();
  // Assigning by key means that a repeated parameter name keeps its first position but takes the
  // last value. The export body, by contrast, appends an attribute for each occurrence.
  for (const auto& [k, v] : e.params) {
    if (const auto* i = std::get_if<int64_t>(&v)) params[k] = *i;
    else params[k] = std::get<std::string>(v);
  }
  j["params"] = std::move(params);
  // Invalid UTF-8 in a name is replaced rather than throwing out of the frame loop.
  return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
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
  std::error_code ec;
  // A missing file sets ec and skips rotation. With the default limit of 1048576, a file of
  // 1048500 bytes and a line of 100 would reach 1048600, so the file is rotated first and the line
  // opens a new one.
  const auto size = std::filesystem::file_size(path(), ec);
  if (!ec && size + line.size() > maxBytes_) rotate();
  std::ofstream out(path(), std::ios::app | std::ios::binary);
  if (!out) return false;
  out << line;
  return static_cast<bool>(out);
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

void OtlpLogExporter::readPending() {
  if (o_.pendingFile.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(o_.pendingFile, ec)) return;
  std::ifstream in(o_.pendingFile, std::ios::binary);
  int malformed = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    AnalyticsEvent e;
    if (AnalyticsFile::fromJsonLine(line, e)) add(e);
    else ++malformed;
  }
  // Closed before the removal below, because Windows refuses to delete a file that is still open.
  in.close();
  if (malformed > 0)
    pf::log::warn("mysdk: {}: {} malformed lines skipped", o_.pendingFile.filename().string(), malformed);
  // Read once: from here the queue holds them, and keepPending writes them again if need be.
  std::filesystem::remove(o_.pendingFile, ec);
}

void OtlpLogExporter::keepPending() {
  if (o_.pendingFile.empty()) return;
  std::string text;
  // An unanswered batch is older than the queue; it may reach the collector a second time.
  if (inFlight_ && inFlightBatch_)
    for (const auto& e : *inFlightBatch_) text += AnalyticsFile::toJsonLine(e) + "\n";
  for (const auto& e : queue_) text += AnalyticsFile::toJsonLine(e) + "\n";
  std::error_code ec;
  if (text.empty()) std::filesystem::remove(o_.pendingFile, ec);
  else keeplog::writeTextAtomic(o_.pendingFile, text);
}

void OtlpLogExporter::add(const AnalyticsEvent& e) {
  if (queue_.size() >= o_.maxQueued) {
    queue_.pop_front();  // the oldest goes: recent events say more about a live problem
    ++dropped_;
  }
  queue_.push_back(e);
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
  auto batch = std::make_shared<std::vector<AnalyticsEvent>>();
  while (!queue_.empty() && batch->size() < o_.batchSize) {
    // Once moved, the event exists only in the batch. That is why inFlightBatch_ shares the batch
    // until the answer arrives: keepPending could not save these events otherwise.
    batch->push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  pf::HttpRequest req;
  req.method = "POST";
  req.url = o_.url;
  req.contentType = "application/json";
  req.body = body(*batch, o_);
  req.maxAttempts = o_.maxAttempts;
  req.backoffMs = o_.backoffMs;
  inFlight_ = true;
  inFlightBatch_ = batch;
  // The answer may arrive after this exporter is gone. The callback tests this flag before
  // touching any member, and holds it weakly so that it does not keep the flag alive.
  std::weak_ptr<bool> alive = alive_;
  http_.send(std::move(req), [this, alive, batch](const pf::HttpResponse& r) {
    if (alive.expired() || !*alive.lock()) return;
    inFlight_ = false;
    inFlightBatch_.reset();
    if (r.ok) {
      exported_ += batch->size();
      return;
    }
    pf::log::warn("analytics: export of {} events failed: {}", batch->size(), r.error);
    // Back to the front, in order, as far as the queue has room.
    for (auto it = batch->rbegin(); it != batch->rend(); ++it) {
      // Walking the batch from its newest event with push_front restores the order: A B C returned
      // to a queue holding D gives A B C D. If there is room for only one, C is kept while B and A
      // are counted as dropped.
      if (queue_.size() >= o_.maxQueued) {
        ++dropped_;
        continue;
      }
      queue_.push_front(std::move(*it));
    }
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
