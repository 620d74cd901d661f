// `stampede validate-assets` as CI runs it: exit status and the listed problems.
#include "app/RunStampede.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using ValidatorRun = apptest::CommandRun;

ValidatorRun runValidator(const std::string& args) { return apptest::runStampede("validate-assets " + args); }

TEST(ValidateCommand, TheShippedAssetsPass) {
  ValidatorRun r = runValidator("--assets " + std::string(STAMPEDE_SOURCE_DIR) + "/assets --no-warnings");
  EXPECT_EQ(r.status, 0) << r.out;
  // The leading space matters: without it "10 errors" would match too.
  EXPECT_NE(r.out.find(" 0 errors"), std::string::npos) << r.out;
}

TEST(ValidateCommand, ABrokenFolderExitsNonZeroAndListsTheProblem) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("stampede_cmd_" + std::to_string(rd()));
  std::filesystem::create_directories(dir / "Modules");
  // The temporary stream closes at the end of this statement, so the file is fully written before
  // the validator starts.
  std::ofstream(dir / "Modules/Bad.json") << R"({"name": "Bad", "tag": "Nope"})";
  ValidatorRun r = runValidator("--assets " + dir.string());
  std::filesystem::remove_all(dir);
  // Exactly 1, not just non-zero: a run that a signal ended comes back as -1, so a crash does not
  // pass for a reported problem.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error: " + (dir / "Modules/Bad.json").string() + ": <root>: unknown tag 'Nope'"),
            std::string::npos)
      << r.out;
}

// A number past double's range is refused by the JSON library with its own exception: still
// one error naming the file and a status, never a signal. The folder may also come as the
// game's global option, before the command.
TEST(ValidateCommand, AnOverflowingNumberIsOneErrorNamingTheFileWhereverTheFolderIsGiven) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("stampede_cmd_" + std::to_string(rd()));
  std::filesystem::create_directories(dir / "Modules");
  std::ofstream(dir / "Modules/Huge.json") << R"({"name": "Huge", "position": [1e999, 0, 0]})";
  for (const std::string& args : {"validate-assets --assets " + dir.string(), "--assets " + dir.string() + " validate-assets"}) {
    SCOPED_TRACE(args);
    const ValidatorRun r = apptest::runStampede(args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("error: " + (dir / "Modules/Huge.json").string() + ": unreadable JSON"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("checked in " + dir.string()), std::string::npos) << r.out;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
