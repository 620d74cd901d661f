// The backend log's keep file under a backlog: keeping N events the backend did not take, and
// draining N kept events once it answers again (one resend at a time, as the game does). The
// counters give the bytes the process wrote (the kernel's count, /proc/self/io "wchar") per
// event: constant per event when keeping and draining are linear in the backlog, growing with
// N when every change rewrites the whole file.
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "services/ApiManager.h"
#include "services/KeepLog.h"
#include "services/LogEventApi.h"
#include "services/ServiceSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint64_t bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// Answers every request at once, on the calling thread, with the text given.
struct InstantHttp final : pf::HttpClient {
  std::string answer;
  bool ok = true;
  std::vector<pf::HttpJob> waiting;
  void send(pf::HttpRequest request, pf::HttpDone done) override { waiting.push_back({std::move(request), std::move(done)}); }
  size_t pending() const override { return waiting.size(); }
  void answerAll() {
    while (!waiting.empty()) {
      pf::HttpJob job = std::move(waiting.front());
      waiting.erase(waiting.begin());
      pf::HttpResponse r;
      r.ok = ok;
      r.status = ok ? 200 : 503;
      r.body = answer;
      if (!ok) r.error = "HTTP 503";
      job.done(r);
    }
  }
};

struct Folder {
  std::filesystem::path dir;
  Folder() {
    std::string tmpl = "/tmp/stampede-bench-XXXXXX";
    if (mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void setUp(const Folder& f) {
  // The log's own writes would count in wchar: only the files' bytes are measured.
  pf::log::setConsoleLevel(spdlog::level::off);
  serviceSettings().dataDir = f.dir;
  serviceSettings().backendAddress = "http://127.0.0.1:1/";
  LogEventApi::resetForNextLaunch();
}

void tearDown() {
  LogEventApi::resetForNextLaunch();
  serviceSettings() = {};
  pf::log::setConsoleLevel(spdlog::level::info);
}

// N new events, each refused by the backend and kept.
void KeepEvents(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    setUp(folder);
    InstantHttp http;
    http.ok = false;
    ApiManager api(http);
    const uint64_t before = bytesWritten();
    state.ResumeTiming();
    auto& log = LogEventApi::Instance();
    for (int i = 0; i < n; ++i) {
      log.logLevel(i, TypeDif::Normal, LevelPassStatus::Lose, "track");
      http.answerAll();
    }
    state.PauseTiming();
    bytes += bytesWritten() - before;
    tearDown();
    state.ResumeTiming();
  }
  state.counters["bytes_per_event"] = benchmark::Counter(static_cast<double>(bytes) / (static_cast<double>(n) * state.iterations()));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(KeepEvents)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// N kept events from the file, resent one at a time until none is left.
void DrainKeptEvents(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    setUp(folder);
    std::vector<ObjectLog> backlog;
    for (int i = 0; i < n; ++i) {
      ObjectLog r;
      r.logId = 1'700'000'000'000 + i;
      r.url = "http://127.0.0.1:1/api/logLevel?gameid=1013&deviceid=bench-device&version=101&platform=ANDROID"
              "&country=vn&createTime=" + std::to_string(r.logId);
      r.jsonData = R"({"level":)" + std::to_string(i) +
                   R"(,"levelDifficulty":"Normal","duration":"31","passLevelStatus":"Lose","where":"track"})";
      backlog.push_back(std::move(r));
    }
    keeplog::writeAtomic(folder.dir / "log.dat", backlog);
    InstantHttp http;
    http.answer = R"({"status":1,"message":"ok"})";
    ApiManager api(http);
    const uint64_t before = bytesWritten();
    state.ResumeTiming();
    auto& log = LogEventApi::Instance();
    log.pushMemLog();
    http.answerAll();  // each confirmed resend sends the next from its answer
    state.PauseTiming();
    bytes += bytesWritten() - before;
    if (!log.listQueueLog().empty()) state.SkipWithError("the backlog did not drain");
    tearDown();
    state.ResumeTiming();
  }
  state.counters["bytes_per_event"] = benchmark::Counter(static_cast<double>(bytes) / (static_cast<double>(n) * state.iterations()));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(DrainKeptEvents)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
