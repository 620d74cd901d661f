// Store write and read costs. Each SqliteStore write outside a transaction is a committed
// transaction, so the write figures are the price of "every set goes straight to disk"; an
// outcome's writes in one StoreTransaction share one commit. Reads come from the store's
// in-memory copy of its rows.
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 1000;

const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kKeys; ++i) v.push_back("bench_key_" + std::to_string(i));
    return v;
  }();
  return k;
}

// A store file in a fresh folder under /tmp, removed afterwards. A store that did not open
// refuses every write in a few nanoseconds: timing that would report a figure for nothing, so
// the benchmark stops with the reason instead.
struct TempSqlite {
  std::filesystem::path dir;
  pf::SqliteStore store;
  TempSqlite(pf::SqliteStore::Durability d, benchmark::State& state) {
    std::string tmpl = "/tmp/stampede-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      state.SkipWithError("cannot make a temporary folder under /tmp");
      return;
    }
    dir = tmpl;
    const auto opened = store.open(dir / "store.db", {.durability = d});
    if (!opened) state.SkipWithError(("the store did not open: " + opened.error).c_str());
  }
  ~TempSqlite() {
    store.close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

enum class Kind { Memory, SqliteNormal, SqliteFull };

struct Fixture {
  std::unique_ptr<pf::MemoryStore> mem;
  std::unique_ptr<TempSqlite> file;
  Fixture(Kind k, benchmark::State& state) {
    if (k == Kind::Memory)
      mem = std::make_unique<pf::MemoryStore>();
    else
      file = std::make_unique<TempSqlite>(
          k == Kind::SqliteFull ? pf::SqliteStore::Durability::Full : pf::SqliteStore::Durability::Normal, state);
  }
  pf::KeyValueStore& store() { return mem ? static_cast<pf::KeyValueStore&>(*mem) : file->store; }
};

void BM_SetInt(benchmark::State& state, Kind kind) {
  Fixture f(kind, state);
  int i = 0;
  for (auto _ : state) {
    if (!f.store().setInt(keys()[i % kKeys], i)) {
      state.SkipWithError("a write was refused");
      break;
    }
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SetString(benchmark::State& state, Kind kind) {
  Fixture f(kind, state);
  const std::string value(64, 'v');  // about a saved track or army text
  int i = 0;
  for (auto _ : state) {
    if (!f.store().setString(keys()[i % kKeys], value)) {
      state.SkipWithError("a write was refused");
      break;
    }
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GetInt(benchmark::State& state, Kind kind) {
  Fixture f(kind, state);
  for (int i = 0; i < kKeys && !state.error_occurred(); ++i)
    if (!f.store().setInt(keys()[i], i)) state.SkipWithError("filling the store was refused");
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.store().getInt(keys()[i % kKeys], -1));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GetIntMissing(benchmark::State& state, Kind kind) {
  Fixture f(kind, state);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.store().getInt(keys()[i % kKeys], -1));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// The writes of one won level (about fifteen keys), as separate commits or in one transaction.
void BM_WinOutcome(benchmark::State& state, Kind kind, bool oneTransaction) {
  Fixture f(kind, state);
  int level = 1;
  for (auto _ : state) {
    std::optional<pf::StoreTransaction> tx;
    if (oneTransaction) tx.emplace(f.store());
    for (int k = 0; k < 15; ++k) f.store().setInt(keys()[k], level + k);
    ++level;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(BM_WinOutcome, SqliteNormalSeparate, Kind::SqliteNormal, false);
BENCHMARK_CAPTURE(BM_WinOutcome, SqliteNormalOneTransaction, Kind::SqliteNormal, true);
BENCHMARK_CAPTURE(BM_WinOutcome, SqliteFullSeparate, Kind::SqliteFull, false);
BENCHMARK_CAPTURE(BM_WinOutcome, SqliteFullOneTransaction, Kind::SqliteFull, true);
BENCHMARK_CAPTURE(BM_SetInt, Memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_SetInt, SqliteNormal, Kind::SqliteNormal);
BENCHMARK_CAPTURE(BM_SetInt, SqliteFull, Kind::SqliteFull);
BENCHMARK_CAPTURE(BM_SetString, Memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_SetString, SqliteNormal, Kind::SqliteNormal);
BENCHMARK_CAPTURE(BM_SetString, SqliteFull, Kind::SqliteFull);
BENCHMARK_CAPTURE(BM_GetInt, Memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_GetInt, Sqlite, Kind::SqliteNormal);
BENCHMARK_CAPTURE(BM_GetIntMissing, Memory, Kind::Memory);
BENCHMARK_CAPTURE(BM_GetIntMissing, Sqlite, Kind::SqliteNormal);
