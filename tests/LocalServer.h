#pragma once
// A cpp-httplib server on 127.0.0.1 with an ephemeral port, served from its own thread for
// the length of a test, plus a helper that runs the main-thread queue until a condition holds.
#include "platform/scene/MainThreadQueue.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

class LocalServer {
public:
  httplib::Server server;

  // Register routes on `server` first, then start().
  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() { stop(); }
  void stop() {
    if (thread_.joinable()) {
      server.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
  int port_ = 0;
  std::thread thread_;
};

// Drains `queue` until done() holds; false if it never does within a generous safety cap
// (the cap only stops a broken test from hanging, no assertion depends on it).
inline bool pumpUntil(pf::MainThreadQueue& queue, const std::function<bool()>& done,
                      const std::function<void()>& eachRound = {}) {
  for (int i = 0; i < 20000; ++i) {
    queue.drain();
    if (eachRound) eachRound();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace testsupport
