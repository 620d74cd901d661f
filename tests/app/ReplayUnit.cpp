// The record file: written and read back whole (store values of every type exactly, events in
// order), and refused when it is cut short or not a record. The format is app code: compiled in.
#include "app/Replay.cpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own under the system's temporary one. Two random numbers in
// the name keep runs at the same time apart.
struct ReplayFile : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("stampede_record_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The overload taking an error code does not throw, so a folder that cannot be removed never
    // fails a test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(ReplayFile, ARecordReadsBackAsItWasWritten) {
  app::RunRecord r;
  r.version = app::gameVersion();
  r.content = "00ff00ff00ff00ff";
  r.mode = "levels";
  r.options = {{"seed", 3}, {"spend", true}};
  r.clockStartMs = 1'767'225'600'123;
  r.screenWidth = 540;
  r.screenHeight = 960;
  // Values that a careless text format would spoil: 0.1f has no exact binary form, and the string
  // holds a line break and quotes that need escaping in a file read line by line.
  r.store = {{"ATK_Level", pf::Value{int32_t{-7}}},
             {"volume", pf::Value{0.1f}},
             {"ItemOwned", pf::Value{std::string("head1+head2+\n\"x\"")}}};
  r.adSettings = "{\"max\":{}}";
  // The last two events share frame 22, so their order has to come from the file and not from the
  // frame numbers.
  r.events = {{pf::PointerEvent::Kind::Press, {270.25f, 480.1f}, 21},
              {pf::PointerEvent::Kind::Move, {1e-3f, 959.999f}, 22},
              {pf::PointerEvent::Kind::Release, {0.0f, 0.0f}, 22}};
  r.frames = 7311;
  // The top bit is set and more than 53 bits are significant, so neither a signed 64-bit number
  // nor a double could carry this hash.
  r.stateHash = 0xf3bbd80952ddbb54ull;
  r.lines = {"{\"level\":1}", "level 2 (normal): win"};
  const fs::path file = dir / "run.rec";
  ASSERT_EQ(app::writeRecord(file, r), "");
  EXPECT_FALSE(fs::exists(file.string() + ".part"));

  std::string error;
  const std::optional<app::RunRecord> back = app::readRecord(file, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->mode, r.mode);
  EXPECT_EQ(back->options, r.options);
  EXPECT_EQ(back->clockStartMs, r.clockStartMs);
  EXPECT_EQ(back->store, r.store) << "a float, a negative int and a string with quotes come back exactly";
  EXPECT_EQ(back->adSettings, r.adSettings);
  // The loop below indexes the events read back by the count written, so the sizes must agree
  // first.
  ASSERT_EQ(back->events.size(), r.events.size());
  for (size_t i = 0; i < r.events.size(); ++i) {
    EXPECT_EQ(back->events[i].kind, r.events[i].kind) << i;
    EXPECT_EQ(back->events[i].frame, r.events[i].frame) << i;
    EXPECT_EQ(back->events[i].position, r.events[i].position) << i;
  }
  EXPECT_EQ(back->frames, r.frames);
  EXPECT_EQ(back->stateHash, r.stateHash);
  EXPECT_EQ(back->lines, r.lines);
}

TEST_F(ReplayFile, ACutOrForeignFileIsNotARecord) {
  app::RunRecord r;
  r.version = app::gameVersion();
  r.events = {{pf::PointerEvent::Kind::Press, {1, 2}, 3}, {pf::PointerEvent::Kind::Release, {1, 2}, 4}};
  const fs::path whole = dir / "whole.rec";
  ASSERT_EQ(app::writeRecord(whole, r), "");
  std::vector<std::string> lines;
  {
    std::ifstream in(whole);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // A header, one line for each of the two events, and an end. The cases index up to lines[3], so
  // another count must stop here.
  ASSERT_EQ(lines.size(), 4u);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* says;
  } cases[] = {
      {"no end", {lines[0], lines[1], lines[2]}, "has no end"},
      {"events missing", {lines[0], lines[1]}, "ends after 1 of its events"},
      {"a damaged event", {lines[0], lines[1], "[4,\"x\",1,2]", lines[3]}, "event 2 is damaged"},
      {"not a record", {"{\"level\":1}"}, "not a stampede record"},
      {"empty", {}, "empty"},
  };
  for (const Case& c : cases) {
    const fs::path f = dir / "bad.rec";
    {
      // The stream closes with this block, so the text is on disk before the record is read.
      std::ofstream out(f, std::ios::trunc);
      for (const std::string& l : c.lines) out << l << "\n";
    }
    std::string error;
    EXPECT_FALSE(app::readRecord(f, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

// The fingerprint follows every byte and every name under the folder.
TEST_F(ReplayFile, TheContentFingerprintChangesWithAFilesBytesOrName) {
  fs::create_directories(dir / "a" / "b");
  std::ofstream(dir / "a" / "b" / "x.json") << "{\"v\":1}";
  std::ofstream(dir / "a" / "y.txt") << "hello";
  const std::string first = app::contentFingerprint(dir);
  // An untouched folder must repeat its fingerprint, or the differences below would prove nothing.
  EXPECT_EQ(app::contentFingerprint(dir), first);
  std::ofstream(dir / "a" / "y.txt", std::ios::app) << " ";
  const std::string touched = app::contentFingerprint(dir);
  EXPECT_NE(touched, first);
  // Only the name changes here, so the comparison is with the fingerprint taken after the extra
  // space.
  fs::rename(dir / "a" / "y.txt", dir / "a" / "z.txt");
  EXPECT_NE(app::contentFingerprint(dir), touched);
  app::RunRecord r;
  r.version = app::gameVersion();
  // This fingerprint predates both changes, while the version matches, so content alone causes the
  // refusal.
  r.content = first;
  EXPECT_NE(app::replayRefusal(r, dir).find("other content"), std::string::npos);
  r.content = app::contentFingerprint(dir);
  EXPECT_EQ(app::replayRefusal(r, dir), "");
  r.version = "0.0-old";
  EXPECT_NE(app::replayRefusal(r, dir).find("game version 0.0-old"), std::string::npos);
}

}  // namespace
