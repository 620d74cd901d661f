// Files of the data folder and files named on the command line come from outside: a FIFO, a
// device or a link in their place is refused in one line instead of blocking, reading without
// end or sending the game's writes elsewhere.
#include "ServicesTestSupport.h"
#include "platform/core/Log.h"
#include "services/AnalyticsPipeline.h"
#include "services/LocalBackend.h"
#include "services/RemoteConfigFetch.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using svctest::ServicesWorld;
namespace fs = std::filesystem;

enum class Hostile { Fifo, DevZero };

// Adds to the services world a way to put a chosen obstacle at a path in the data folder and a
// minimal analytics event to write afterwards.
struct OutsideFiles : ServicesWorld {
  void plant(const fs::path& p, Hostile h) {
    // Both mkfifo and create_symlink fail on a path that exists, and from the second pass on a
    // regular file from the pass before is there. Removing a link deletes the link and leaves its
    // target alone.
    fs::remove(p);
    if (h == Hostile::Fifo) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    else fs::create_symlink("/dev/zero", p);
  }
  static AnalyticsEvent event(const char* name) { return {.name = name, .params = {}, .stream = "analytics", .timeMs = 1}; }
};

TEST_F(OutsideFiles, AKeepFileOrPendingFileThatIsNoRegularFileIsReplacedWithOneLine) {
  {
    // The address outlives the backend that gave it, so the event logged below gets no answer and
    // has to stay in log.dat. TearDown puts the old address back.
    LocalBackend gone;
    ASSERT_GT(gone.start(), 0);
    serviceSettings().backendAddress = gone.address();
  }
  for (Hostile h : {Hostile::Fifo, Hostile::DevZero}) {
    plant(dir / "log.dat", h);
    plant(dir / "otlp-pending.jsonl", h);
    pf::log::LogCapture cap;
    // The first pass leaves its event in the queue, so without a new instance the second pass
    // would not start from an empty list.
    LogEventApi::resetForNextLaunch();
    auto& log = LogEventApi::Instance();
    EXPECT_TRUE(log.listQueueLog().empty());
    OtlpLogExporter::Options o;
    o.pendingFile = dir / "otlp-pending.jsonl";
    {
      // The pending file is read after this block, when the exporter is gone, so the check holds
      // whether the event is written on add or on destruction.
      OtlpLogExporter exporter(*http, o);
      EXPECT_EQ(exporter.queued(), 0u);
      exporter.add(event("after"));
    }
    EXPECT_EQ(cap.count("log.dat ignored: not a regular file"), 1u);
    EXPECT_EQ(cap.count("otlp-pending.jsonl ignored: not a regular file"), 1u);
    // The paths are regular files again and keep what comes next.
    log.logLevel(1, TypeDif::Easy, LevelPassStatus::Play, "start");
    settle();
    // symlink_status looks at the path itself, so a link left in place would fail even if it led
    // to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "log.dat")));
    EXPECT_EQ(keeplog::parse(storetest::readFile(dir / "log.dat"), clock.nowMs()).records.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "otlp-pending.jsonl")));
    EXPECT_NE(storetest::readFile(dir / "otlp-pending.jsonl").find("\"after\""), std::string::npos);
  }
}

TEST_F(OutsideFiles, AnAnalyticsFileThatIsALinkOrAFifoIsNotWrittenThrough) {
  storetest::TempDir elsewhere;
  const fs::path outside = elsewhere.path() / "collected.jsonl";
  // The link's target is an existing, ordinary, empty file: a check that followed the link would
  // accept it, and the events would land outside the data folder.
  storetest::writeFile(outside, "");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"link", [&](const fs::path& p) { fs::create_symlink(outside, p); }},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "analytics.jsonl");
    c.make(dir / "analytics.jsonl");
    pf::log::LogCapture cap;
    AnalyticsFile file(dir.path());
    EXPECT_FALSE(file.append(event("one"))) << c.name;
    EXPECT_FALSE(file.append(event("two"))) << c.name;
    EXPECT_EQ(cap.count("not written"), 1u) << c.name;  // one line, not one per event
  }
  EXPECT_EQ(storetest::readFile(outside), "");
}

TEST_F(OutsideFiles, ARemoteConfigFileThatIsNoRegularFileIsRefusedAtOnce) {
  for (Hostile h : {Hostile::Fifo, Hostile::DevZero}) {
    plant(dir / "remote.json", h);
    pf::log::LogCapture cap;
    std::optional<bool> applied;
    // No frame or queue is run after this call, so the callback must have come before it returned.
    // The optional tells a callback with false from none at all.
    fetchAndActivate(http.get(), {.file = (dir / "remote.json").string()}, [&](bool ok) { applied = ok; });
    ASSERT_TRUE(applied.has_value());
    EXPECT_FALSE(*applied);
    EXPECT_TRUE(cap.contains("refused: not a regular file"));
  }
}

}  // namespace
