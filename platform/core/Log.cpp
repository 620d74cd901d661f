/*
 * Builds the one spdlog logger on first use, with a console sink, and lets each LogCapture listen
 * by adding a sink of its own for as long as it lives. The capture's queries read the lines that
 * sink has stored.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace pf::log {

namespace {
std::shared_ptr<spdlog::logger> makeLogger() {
  // Log to stderr so that tools printing data on stdout stay machine-readable.
  auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  auto lg = std::make_shared<spdlog::logger>("stampede", console);
  lg->set_pattern("[%L] %v");
  // The logger lets debug lines pass and the console stops below info, so a capture also sees
  // debug lines the console leaves out.
  lg->set_level(spdlog::level::debug);
  console->set_level(spdlog::level::info);
  return lg;
}
}  // namespace

spdlog::logger& logger() {
  static std::shared_ptr<spdlog::logger> lg = makeLogger();
  return *lg;
}

void setConsoleLevel(spdlog::level::level_enum level) {
  // The console sink is the logger's first and captures are appended, so front() is the console.
  logger().sinks().front()->set_level(level);
}

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> captured;
  // Guards captured between a thread that logs and one that reads or clears the lines.
  mutable std::mutex readMutex;

protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard lock(readMutex);
    // Copies the text, since the message only views it; the payload lacks the level prefix that
    // the pattern adds.
    captured.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { logger().sinks().push_back(sink_); }

LogCapture::~LogCapture() {
  auto& sinks = logger().sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(sink_->readMutex);
  return sink_->captured;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(const std::string& fragment) const {
  std::lock_guard lock(sink_->readMutex);
  return static_cast<size_t>(std::count_if(sink_->captured.begin(), sink_->captured.end(),
      [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

void LogCapture::clear() {
  std::lock_guard lock(sink_->readMutex);
  sink_->captured.clear();
}

}  // namespace pf::log
