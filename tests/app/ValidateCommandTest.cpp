// `stampede validate-assets` as CI runs it: exit status and the listed problems.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {

struct ValidatorRun {
  int status = -1;
  std::string out;
};

ValidatorRun runValidator(const std::string& args) {
  const std::string exe = std::string(STAMPEDE_BINARY_DIR) + "/app/stampede";
  ValidatorRun r;
  FILE* p = ::popen((exe + " validate-assets " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(ValidateCommand, TheShippedAssetsPass) {
  ValidatorRun r = runValidator("--assets " + std::string(STAMPEDE_SOURCE_DIR) + "/assets --no-warnings");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" 0 errors"), std::string::npos) << r.out;
}

TEST(ValidateCommand, ABrokenFolderExitsNonZeroAndListsTheProblem) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("stampede_cmd_" + std::to_string(rd()));
  std::filesystem::create_directories(dir / "Modules");
  std::ofstream(dir / "Modules/Bad.json") << R"({"name": "Bad", "tag": "Nope"})";
  ValidatorRun r = runValidator("--assets " + dir.string());
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error: " + (dir / "Modules/Bad.json").string() + ": <root>: unknown tag 'Nope'"),
            std::string::npos)
      << r.out;
}

}  // namespace
