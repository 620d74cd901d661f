/*
 * Pins down which strings count as resource paths and which outfit item names are turned into
 * paths. The tests work on text alone and create no files. Tables pair an input with its expected
 * answer, and a refused path in the table must also come with a reason.
 */
#include "platform/resource/ResourcePath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
  const char* path;
  bool safe;
};

TEST(ResourcePath, LexicalRules) {
  const PathCase cases[] = {
      {"Modules/Jump_01", true},
      {"LevelConfig/Level12", true},
      {"Skin/Icon/head7", true},
      {"BattleEndGame", true},
      {"Folder with space/a-b.c", true},
      {"", false},
      {"../x", false},
      {"a/../../x", false},
      {"head7/../../x", false},
      {"./a", false},
      {"a/./b", false},
      {"/etc/passwd", false},
      {"a\\b", false},
      {"..\\x", false},
      {"a//b", false},
      {"a/", false},
      {"C:/x", false},
      {"a\nb", false},
      {"a%2e%2e", false},
      {"na\xc3\xafve", false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(pf::isSafeResourcePath(c.path, &why), c.safe) << "'" << c.path << "'";
    if (!c.safe) {
      EXPECT_FALSE(why.empty()) << c.path;
    }
  }
  // The length limit is inclusive: 200 characters pass and 201 fail, with plain letters so that
  // nothing but length decides.
  EXPECT_FALSE(pf::isSafeResourcePath(std::string(201, 'a')));
  EXPECT_TRUE(pf::isSafeResourcePath(std::string(200, 'a')));
}

TEST(ResourcePath, OutfitItemNamesBecomePathsOnlyWhenTheyMatch) {
  struct ItemCase {
    const char* name;
    bool ok;
  };
  // The names that pass are lower-case head plus one or two digits, matched over the whole string,
  // so even a trailing space or newline is refused.
  const ItemCase cases[] = {
      {"head0", true},        {"head7", true},  {"head42", true},    {"head777", false},
      {"head", false},        {"Head7", false}, {"head7 ", false},   {"head7/../../x", false},
      {"head-1", false},      {"", false},      {"xhead7", false},   {"head7\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pf::isOutfitItemName(c.name), c.ok) << c.name;
    EXPECT_EQ(pf::outfitModelPath(c.name).has_value(), c.ok) << c.name;
    EXPECT_EQ(pf::outfitIconPath(c.name).has_value(), c.ok) << c.name;
  }
  EXPECT_EQ(pf::outfitModelPath("head7"), "Skin/head7");
  EXPECT_EQ(pf::outfitIconPath("head12"), "Skin/Icon/head12");
}

}  // namespace
