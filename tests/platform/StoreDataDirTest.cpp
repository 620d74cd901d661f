/*
 * Checks how the folder for stored data is chosen from an override and two environment values, and
 * that it is created on demand or reported as an error.
 */
#include "platform/store/DataDir.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(DataDir, ResolvesOverrideThenXdgThenHome) {
  struct Case {
    std::string overrideDir;
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // Each row takes away the source that won before it. The folder name is appended to the XDG and
  // home paths but not to an override, and an empty string counts as unset, just like null.
  const Case cases[] = {
      {"/tmp/mine", "/xdg", "/home/p", "/tmp/mine"},
      {"", "/xdg", "/home/p", "/xdg/stampede"},
      {"", nullptr, "/home/p", "/home/p/.local/share/stampede"},
      {"", "", "/home/p", "/home/p/.local/share/stampede"},
      // A relative XDG_DATA_HOME is invalid and ignored.
      {"", "relative/xdg", "/home/p", "/home/p/.local/share/stampede"},
      {"", nullptr, nullptr, "stampede-data"},
      {"", nullptr, "", "stampede-data"},
  };
  // The message swaps null for text because a null C string must not be streamed.
  for (const auto& c : cases)
    EXPECT_EQ(pf::resolveDataDir(c.overrideDir, c.xdg, c.home), c.expected)
        << c.overrideDir << " | " << (c.xdg ? c.xdg : "null") << " | " << (c.home ? c.home : "null");
}

TEST(DataDir, CreatesMissingFoldersAndRefusesAFileInTheWay) {
  storetest::TempDir tmp;
  auto nested = tmp / "a/b/stampede";
  auto r = pf::dataDir(nested.string());
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(pf::storePath(r.path), nested / "store.db");

  storetest::writeFile(tmp / "blocker", "x");
  // A regular file already holds the path, so no folder can be made there, and the result carries
  // the failure.
  EXPECT_FALSE(pf::dataDir((tmp / "blocker").string()).ok());
}

}  // namespace
