// `stampede level` as a designer runs it, at the ends of the level numbers.
#include "app/RunStampede.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(LevelCommand, TheLastLevelNumbersBuildOnceEachAndEnd) {
  // A loop counter that wrapped past INT_MAX would build levels forever: the guard kills it.
  const auto one = apptest::runStampede("level 2147483647 --json --seed 3", "", 120);
  ASSERT_EQ(one.status, 0) << one.out.substr(0, 500);
  EXPECT_EQ(occurrences(one.out, "{\"level\":"), 1u);
  EXPECT_NE(one.out.find("{\"level\":1000000,"), std::string::npos);  // the level built

  const auto range = apptest::runStampede("level --range 2147483646-2147483647 --seed 3", "", 120);
  ASSERT_EQ(range.status, 0) << range.out.substr(0, 500);
  EXPECT_EQ(occurrences(range.out, "{\"level\":"), 2u);
}

}  // namespace
