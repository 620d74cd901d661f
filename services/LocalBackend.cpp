#include "services/LocalBackend.h"

#include "platform/core/Log.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using ojson = nlohmann::ordered_json;

// Text that is not UTF-8 (a client may send any bytes) is stored and served with U+FFFD in
// its place: one bad request must not make every later answer fail.
std::string dumpSafe(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// SO_REUSEADDR only: cpp-httplib's default also sets SO_REUSEPORT, with which a second server
// on a port in use binds without complaint and takes half of the first one's requests.
void listenOptions(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// Why binding 127.0.0.1:port fails, asked of the system directly (cpp-httplib keeps errno to
// itself).
std::string bindProblem(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::strerror(errno);
  listenOptions(fd);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string why;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
    why = errno == EADDRINUSE ? "the port is already in use" : std::strerror(errno);
  ::close(fd);
  return why.empty() ? "cannot listen there" : why;
}

}  // namespace

struct LocalBackend::Impl {
  httplib::Server server;
  std::thread thread;
  std::filesystem::path storeFile;
  int port = -1;
  std::string error;  // why the last start could not bind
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
                      ojson j;
                      j["path"] = rec.path;
                      for (const auto& [k, v] : rec.query) j["query"][k] = v;
                      j["body"] = rec.body;
                      std::ofstream(storeFile, std::ios::app) << dumpSafe(j) << "\n";
                    }
                  }
                  // The browser build posts from the page's origin: let it read the answer (the
                  // records below stay this machine's own).
                  rs.set_header("Access-Control-Allow-Origin", "*");
                  rs.set_content(reply, "application/json");
                });
    server.Get("/records", [this](const httplib::Request&, httplib::Response& rs) {
      ojson all = ojson::array();
      std::lock_guard lock(mutex);
      for (const auto& r : records) all.push_back({{"path", r.path}, {"body", r.body}});
      rs.set_content(dumpSafe(all), "application/json");
    });
  }
};

LocalBackend::LocalBackend(std::filesystem::path storeFile) : impl_(std::make_unique<Impl>()) {
  impl_->storeFile = std::move(storeFile);
  impl_->server.set_socket_options(listenOptions);
  impl_->routes();
}

// A thread still joinable at destruction would end the process, so it is stopped and joined first.
LocalBackend::~LocalBackend() { stop(); }

int LocalBackend::start(int port) {
  impl_->port = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                          : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (impl_->port < 0) {
    impl_->error = bindProblem(port);
    return -1;
  }
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::yield();
  return impl_->port;
}

void LocalBackend::stop() {
  if (impl_->thread.joinable()) {
    // stop() makes the listen call return; joining before it would wait forever.
    impl_->server.stop();
    impl_->thread.join();
  }
}

bool LocalBackend::serveForever(int port) {
  if (!impl_->server.bind_to_port("127.0.0.1", port)) {
    impl_->error = bindProblem(port);
    return false;
  }
  impl_->port = port;
  pf::log::info("backend: listening on {}", address());
  return impl_->server.listen_after_bind();
}

std::string LocalBackend::bindError() const { return impl_->error; }

// The port is -1 until a bind succeeds, so the address is usable only after that.
std::string LocalBackend::address() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

std::vector<BackendRecord> LocalBackend::records() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy made under the lock, so the caller can walk it while new requests arrive.
  return impl_->records;
}

void LocalBackend::setAnswer(std::string text) {
  std::lock_guard lock(impl_->mutex);
  // Applies to requests that have not yet copied their reply.
  impl_->answer = std::move(text);
}
