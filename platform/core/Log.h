#pragma once
// The platform log. Game diagnostics ("checkplay: ", "mysdk: ") go through here so tests can
// capture them with a LogCapture.
#include <spdlog/spdlog.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pf::log {

spdlog::logger& logger();

template <typename... Args>
void info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().info(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().warn(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().error(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
  logger().debug(fmt, std::forward<Args>(args)...);
}

// Outside texts (stored armies and tracks, remote documents) can be megabytes: a log line
// carries the first maxBytes of one and its size, so one start cannot write megabytes of log.
inline std::string head(std::string_view text, size_t maxBytes = 600) {
  if (text.size() <= maxBytes) return std::string(text);
  return std::string(text.substr(0, maxBytes)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Silences console output (tools that print JSON on stdout keep the log on stderr anyway).
void setConsoleLevel(spdlog::level::level_enum level);

// Records every line logged while it lives; used by tests to check diagnostic lines.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(const std::string& fragment) const;
  size_t count(const std::string& fragment) const;
  void clear();

private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace pf::log
