// Behaviour every store backend must share, run against each of them.
#include "platform/core/Log.h"
#include "platform/store/CommitNotifyingStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using pf::Value;

// One row per backend. The name becomes part of the test name, so it has to be unique and made of
// letters and digits.
struct Backend {
  const char* name;
  // Builds a fresh store for each test; backends that need a file put it in the given folder.
  std::function<std::unique_ptr<pf::KeyValueStore>(const storetest::TempDir&)> make;
};

// GoogleTest finds this by argument type when it prints a parameter; without it, failures would
// show the raw bytes of the struct.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

const Backend kBackends[] = {
    {"Memory", [](const storetest::TempDir&) { return std::make_unique<pf::MemoryStore>(); }},
    {"Sqlite",
     [](const storetest::TempDir& dir) -> std::unique_ptr<pf::KeyValueStore> {
       auto s = std::make_unique<pf::SqliteStore>();
       // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
       // lambda that has to return a store.
       EXPECT_TRUE(s->open(dir / "store.db"));
       return s;
     }},
    // The web build's wrapper must not change what the store it wraps does.
    {"CommitNotifying",
     [](const storetest::TempDir& dir) -> std::unique_ptr<pf::KeyValueStore> {
       auto s = std::make_unique<pf::SqliteStore>();
       EXPECT_TRUE(s->open(dir / "store.db"));
       return std::make_unique<pf::CommitNotifyingStore>(std::move(s), [] {});
     }},
};

class StoreBackend : public ::testing::TestWithParam<Backend> {
protected:
  // Declared before store, which is built from it. Members are destroyed in reverse, so the store
  // closes before its folder object goes.
  storetest::TempDir dir;
  std::unique_ptr<pf::KeyValueStore> store = GetParam().make(dir);
};

TEST_P(StoreBackend, RoundTripsEveryTypeIncludingAwkwardKeysAndValues) {
  const std::string bigText(100'000, 'x');
  // The length is given because the constructor would otherwise stop at the zero byte and keep
  // only "a".
  const std::string withNul("a\0b", 3);
  const std::pair<std::string, Value> rows[] = {
      {"int_zero", Value{int32_t{0}}},
      {"int_min", Value{std::numeric_limits<int32_t>::min()}},
      {"int_max", Value{std::numeric_limits<int32_t>::max()}},
      {"float_frac", Value{0.8f}},
      {"float_neg", Value{-2.5e-30f}},
      {"float_inf", Value{std::numeric_limits<float>::infinity()}},
      {"str_empty", Value{std::string()}},
      {"str_utf8", Value{std::string("h\xc3\xa9llo \xe2\x9c\x93")}},
      {"str_nul", Value{withNul}},
      {"str_big", Value{bigText}},
      // Keys and values go to SQL only as bound parameters.
      {"it's'; DROP TABLE kv; --", Value{std::string("'); DELETE FROM kv; --")}},
      {"", Value{int32_t{7}}},
      {"k\xc3\xa9y with spaces", Value{int32_t{-9}}},
  };
  for (auto& [k, v] : rows) ASSERT_TRUE(store->set(k, v)) << k;
  // Reads start only after the last write, so a key that overwrote another would be noticed.
  for (auto& [k, v] : rows) {
    EXPECT_TRUE(store->hasKey(k)) << k;
    EXPECT_EQ(store->get(k), v) << k;
  }
  // Equal counts show that no two keys were merged and that none, the empty one included, was
  // dropped.
  EXPECT_EQ(store->snapshot().size(), std::size(rows));
}

TEST_P(StoreBackend, TypedAccessorsReadTheirTypeAndFallBackOnMissingKeys) {
  EXPECT_EQ(store->getInt("absent", 42), 42);
  EXPECT_EQ(store->getFloat("absent", 2.5f), 2.5f);
  EXPECT_EQ(store->getString("absent", "dflt"), "dflt");
  // Reading with a default must not create the key.
  EXPECT_FALSE(store->hasKey("absent"));

  store->setInt("i", -3);
  store->setFloat("f", 0.25f);
  store->setString("s", "text");
  EXPECT_EQ(store->getInt("i", 0), -3);
  EXPECT_EQ(store->getFloat("f", 0), 0.25f);
  EXPECT_EQ(store->getString("s", ""), "text");
}

TEST_P(StoreBackend, NanFloatReadsBackAsNan) {
  // Kept out of the table of rows above because NaN is not equal to itself, so comparing values
  // would fail even when the store is right.
  store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(store->getFloat("nan", 1.0f)));
}

TEST_P(StoreBackend, TypeMismatchGivesTheDefaultAndLogsOncePerKey) {
  // Has to exist before the first mismatched read, since the message comes only once for the key.
  pf::log::LogCapture logs;
  store->setString("k", "12");
  // The text "12" is not converted to a number. The differing defaults in the calls below show
  // that each gets its own back, not a remembered one.
  EXPECT_EQ(store->getInt("k", 5), 5);
  EXPECT_EQ(store->getInt("k", 6), 6);
  EXPECT_EQ(store->getFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(logs.count("key 'k' holds string"), 1u);

  // A write of another type replaces the row and its type.
  store->setInt("k", 12);
  EXPECT_EQ(store->getInt("k", 5), 12);
  // The mismatch now runs the other way: the old text is gone and is not returned.
  EXPECT_EQ(store->getString("k", "dflt"), "dflt");
}

TEST_P(StoreBackend, CopyFromAndForEachSeeASnapshot) {
  pf::MemoryStore source;
  source.setInt("a", 1);
  source.setFloat("b", 2.0f);
  source.setString("c", "three");
  // Present only in the target, to show that copying adds to what is there and does not clear it
  // first.
  store->setInt("only_here", 9);
  ASSERT_TRUE(store->copyFrom(source));
  EXPECT_EQ(store->getInt("a", 0), 1);
  EXPECT_EQ(store->getFloat("b", 0), 2.0f);
  EXPECT_EQ(store->getString("c", ""), "three");
  EXPECT_EQ(store->getInt("only_here", 0), 9);

  // Writing new keys while visiting must not feed the visit itself.
  int visited = 0;
  // The 3 copied keys and only_here make 4 visits. Each visit adds one "_copy" key, giving 8 rows
  // afterwards; a visit over live data would also meet the new keys and could go on without end.
  store->forEach([&](const std::string& k, const Value&) {
    ++visited;
    store->setInt(k + "_copy", 1);
  });
  EXPECT_EQ(visited, 4);
  EXPECT_EQ(store->snapshot().size(), 8u);
  // Keys come in key order.
  auto rows = store->snapshot();
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                             [](auto& x, auto& y) { return x.first < y.first; }));
}

// Runs each test of the fixture once per row of the table.
INSTANTIATE_TEST_SUITE_P(All, StoreBackend, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentStore, DefaultsToABuiltInMemoryStoreAndCanBeReplaced) {
  pf::KeyValueStore& builtin = pf::store();
  // Leaves a mark in the built-in store, which tells it apart from the replacement and later shows
  // that its data survived the swap.
  builtin.setInt("current_store_probe", 1);
  pf::MemoryStore mine;
  pf::setStore(&mine);
  EXPECT_EQ(&pf::store(), &mine);
  EXPECT_FALSE(pf::store().hasKey("current_store_probe"));
  // Has to happen before mine goes out of scope, or the global would point at a destroyed store.
  // Null brings back the same built-in object, not a new one.
  pf::setStore(nullptr);
  EXPECT_EQ(&pf::store(), &builtin);
  EXPECT_EQ(pf::store().getInt("current_store_probe", 0), 1);
}

}  // namespace
