#pragma once
// A local stand-in for the game's backend, for designers and tests: answers the event log's
// requests on 127.0.0.1 with {"status":1} and records what it receives (in memory, and as
// JSON lines in a store file when one is given). `stampede backend --port P [--store FILE]`.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct BackendRecord {
  std::string path;                           // "/api/logLevel"
  std::vector<std::pair<std::string, std::string>> query;  // decoded, by key
  std::string body;                           // the form body, decoded: the event's JSON
};

class LocalBackend {
public:
  explicit LocalBackend(std::filesystem::path storeFile = {});
  ~LocalBackend();
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  // Binds 127.0.0.1:port (0: any free port) and serves on its own thread. Returns the port,
  // or -1 when it could not bind.
  int start(int port = 0);
  void stop();
  // Serves on the calling thread until stop() (the command-line form). False when it could not
  // bind: a port in use is refused, never shared with the server already there.
  bool serveForever(int port);
  // Why the last start or serveForever could not bind ("the port is already in use").
  std::string bindError() const;

  std::string address() const;  // "http://127.0.0.1:PORT/"
  std::vector<BackendRecord> records() const;
  // Answers with this text instead of {"status":1,...} (tests of refused events).
  void setAnswer(std::string text);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
