// `stampede module-report` as a designer runs it.
#include "app/RunStampede.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The module report runs a module headless on every path and prints one JSON line for it.
TEST(ModuleReportCommand, OneJsonLinePerModuleWithEveryRun) {
  const apptest::CommandRun r = apptest::runStampede("module-report --json --members 12 --module Modules/Obstacle_14");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto line = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
  ASSERT_FALSE(line.is_discarded()) << r.out;
  EXPECT_EQ(line["module"], "Modules/Obstacle_14");
  ASSERT_EQ(line["runs"].size(), 7u);  // straight, five lanes, the dodging run
  EXPECT_EQ(line["runs"][0]["path"], "straight");
  for (const auto& run : line["runs"]) EXPECT_EQ(run["in"], 12) << run.dump();
  EXPECT_TRUE(line["crossable"].get<bool>());
}

}  // namespace
