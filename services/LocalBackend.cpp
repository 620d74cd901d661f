#include "services/LocalBackend.h"

#include "platform/core/Log.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

struct LocalBackend::Impl {
  httplib::Server server;
  std::thread thread;
  std::filesystem::path storeFile;
  int port = -1;
  mutable std::mutex mutex;
  std::vector<BackendRecord> records;  // guarded by mutex
  std::string answer = R"({"status":1,"message":"ok"})";  // guarded by mutex

  void routes() {
    server.Post(R"(/api/(login|logLevel|logResource|logSessionMode|logAd))",
                [this](const httplib::Request& rq, httplib::Response& rs) {
                  BackendRecord rec;
                  rec.path = rq.path;
                  // The client sends the JSON text form-encoded.
                  rec.body = httplib::detail::decode_url(rq.body, true);
                  // rq.params also holds the form body's fields: read the query from the target.
                  const auto q = rq.target.find('?');
                  if (q != std::string::npos) {
                    httplib::Params params;
                    httplib::detail::parse_query_text(rq.target.substr(q + 1), params);
                    for (const auto& [k, v] : params) rec.query.emplace_back(k, v);
                  }
                  std::string reply;
                  {
                    std::lock_guard lock(mutex);
                    records.push_back(rec);
                    reply = answer;
                    if (!storeFile.empty()) {
                      nlohmann::ordered_json j;
                      j["path"] = rec.path;
                      for (const auto& [k, v] : rec.query) j["query"][k] = v;
                      j["body"] = rec.body;
                      std::ofstream(storeFile, std::ios::app) << j.dump() << "\n";
                    }
                  }
                  // The browser build posts from the page's origin: let it read the answer (the
                  // records below stay this machine's own).
                  rs.set_header("Access-Control-Allow-Origin", "*");
                  rs.set_content(reply, "application/json");
                });
    server.Get("/records", [this](const httplib::Request&, httplib::Response& rs) {
      nlohmann::json all = nlohmann::json::array();
      std::lock_guard lock(mutex);
      for (const auto& r : records) all.push_back({{"path", r.path}, {"body", r.body}});
      rs.set_content(all.dump(), "application/json");
    });
  }
};

LocalBackend::LocalBackend(std::filesystem::path storeFile) : impl_(std::make_unique<Impl>()) {
  impl_->storeFile = std::move(storeFile);
  impl_->routes();
}

LocalBackend::~LocalBackend() { stop(); }

int LocalBackend::start(int port) {
  impl_->port = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                          : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (impl_->port < 0) return -1;
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::yield();
  return impl_->port;
}

void LocalBackend::stop() {
  if (impl_->thread.joinable()) {
    impl_->server.stop();
    impl_->thread.join();
  }
}

bool LocalBackend::serveForever(int port) {
  if (!impl_->server.bind_to_port("127.0.0.1", port)) return false;
  impl_->port = port;
  pf::log::info("backend: listening on {}", address());
  return impl_->server.listen_after_bind();
}

std::string LocalBackend::address() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

std::vector<BackendRecord> LocalBackend::records() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->records;
}

void LocalBackend::setAnswer(std::string text) {
  std::lock_guard lock(impl_->mutex);
  impl_->answer = std::move(text);
}
