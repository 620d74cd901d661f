/*
 * Checks how files are opened by kind and size, against a temporary folder holding regular files,
 * a FIFO, a directory and several links. Reading and the check without reading are run over the
 * same table and must agree on what is usable, what is missing and why something is refused.
 * Appending is stricter: it turns down even a link to a regular file that reading accepts.
 */
#include "platform/core/FileRead.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct FileRead : ::testing::Test {
  storetest::TempDir dir;
  fs::path at(const char* name) const { return dir.path() / name; }
  void SetUp() override {
    storetest::writeFile(at("small"), "hello");
    // The two sizes sit on either side of the 100-byte limit used below: exactly 100 is still
    // read, 101 is refused.
    storetest::writeFile(at("cap"), std::string(100, 'x'));
    storetest::writeFile(at("big"), std::string(101, 'x'));
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_directory(at("folder"));
    fs::create_symlink(at("small"), at("link"));
    fs::create_symlink("/dev/zero", at("zero"));
    // Nothing creates "nowhere", so this link has no target and counts as missing, not as refused.
    fs::create_symlink(at("nowhere"), at("dangling"));
  }
};

TEST_F(FileRead, OnlyRegularFilesWithinTheCapAreReadAndEachRefusalSaysWhy) {
  struct Case {
    const char* name;
    bool ok;
    bool missing;
    const char* why;  // part of the refusal
  } cases[] = {
      {"small", true, false, ""},
      {"cap", true, false, ""},
      {"link", true, false, ""},  // a link to a regular file is read (files named by the user)
      {"big", false, false, "larger than 100 bytes"},
      {"fifo", false, false, "FIFO"},  // refused at once, never waited on
      {"zero", false, false, "character device"},
      {"folder", false, false, "directory"},
      {"none", false, true, ""},
      {"dangling", false, true, ""},
  };
  for (const auto& c : cases) {
    const pf::FileText r = pf::readRegularFile(at(c.name), 100);
    EXPECT_EQ(r.ok(), c.ok) << c.name;
    EXPECT_EQ(r.missing, c.missing) << c.name;
    if (!c.ok && !c.missing) {
      EXPECT_NE(r.why.find(c.why), std::string::npos) << c.name << ": " << r.why;
    }
    const pf::FileCheck k = pf::checkRegularFile(at(c.name), 100);
    EXPECT_EQ(k.usable, c.ok) << c.name;
    EXPECT_EQ(k.exists, !c.missing) << c.name;
    if (!c.ok && !c.missing) {
      EXPECT_NE(k.why.find(c.why), std::string::npos) << c.name << ": " << k.why;
    }
  }
  EXPECT_EQ(*pf::readRegularFile(at("small"), 100).text, "hello");
  EXPECT_EQ(pf::readRegularFile(at("cap"), 100).text->size(), 100u);
}

TEST_F(FileRead, AppendsGoOnlyToRegularFilesOfTheFolderNeverThroughALink) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"small", true}, {"new", true}, {"link", false}, {"zero", false}, {"fifo", false},
               {"folder", false}, {"dangling", false}};
  for (const auto& c : cases) {
    std::string why;
    const int fd = pf::openForAppend(at(c.name), why);
    EXPECT_EQ(fd >= 0, c.ok) << c.name << ": " << why;
    if (fd >= 0) {
      // Each accepted name gets one "!", so an append that slipped through "link" would leave
      // "hello!!" in "small".
      EXPECT_EQ(::write(fd, "!", 1), 1);
      ::close(fd);
    } else {
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
  // The link's target and the place a dangling link names are untouched.
  EXPECT_EQ(storetest::readFile(at("small")), "hello!");
  // Opening with creation through the dangling link would have made this file.
  EXPECT_FALSE(fs::exists(at("nowhere")));
  EXPECT_EQ(storetest::readFile(at("new")), "!");
  // A file made by the append is readable and writable by its owner alone, mode 0600.
  EXPECT_EQ(fs::status(at("new")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
