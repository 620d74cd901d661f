// Hostile templates end in one clear error naming the file: nesting too deep for the stack,
// nested templates that multiply into millions of objects, files too large to read whole.
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A node whose children nest depth levels deep, each level named like its depth.
std::string chain(size_t depth, const std::string& nameOf = "n") {
  std::string open, close;
  for (size_t i = 0; i < depth; ++i) {
    open += "{\"name\":\"" + nameOf + std::to_string(i) + "\",\"children\":[";
    close += "]}";
  }
  return open + "{\"name\":\"leaf\"}" + close;
}

class TemplateLimits : public ::testing::Test {
protected:
  testsupport::TempAssets assets;
  pf::Resources res{assets.root()};
  pf::log::LogCapture logs;
};

TEST_F(TemplateLimits, DeepNestingIsRefusedWithTheFileNamed) {
  struct Case {
    const char* name;
    size_t depth;
    bool loads;
    const char* error;
  };
  const Case cases[] = {
      {"Ok", pf::kMaxTemplateDepth - 1, true, ""},
      {"OneTooDeep", pf::kMaxTemplateDepth + 1, false, "children nest deeper than"},
      // Far beyond the stack: refused before the template parser recurses at all.
      {"TwentyThousand", 20'000, false, "JSON nests deeper than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    assets.write(std::string("Deep/") + c.name + ".json", chain(c.depth));
    const pf::Template* t = res.loadTemplate(std::string("Deep/") + c.name);
    EXPECT_EQ(t != nullptr, c.loads) << res.lastError();
    if (c.loads) continue;
    EXPECT_NE(res.lastError().find(c.error), std::string::npos) << res.lastError();
    EXPECT_NE(res.lastError().find(std::string(c.name) + ".json"), std::string::npos) << res.lastError();
  }
}

TEST_F(TemplateLimits, PathsOfDeepNodesStayLinearInTheFile) {
  // Long names at every level: a full path stored per node would hold depth^2 / 2 names.
  const std::string longName(4000, 'x');
  assets.write("Wide.json", chain(pf::kMaxTemplateDepth - 1, longName));
  const pf::Template* t = res.loadTemplate("Wide");
  ASSERT_NE(t, nullptr) << res.lastError();
  size_t stored = 0;
  for (const pf::TemplatePathEntry& e : t->paths) stored += e.name.size();
  EXPECT_LT(stored, 2 * pf::kMaxTemplateDepth * (longName.size() + 8));
  const pf::TemplateNode* n = &t->root;
  while (!n->children.empty()) n = &n->children[0];
  const std::string path = t->pathOf(*n);
  EXPECT_EQ(path.substr(path.size() - 5), "/leaf");
  EXPECT_EQ(path.find(longName + "1/" + longName + "2/"), 0u);  // the root has no path
}

TEST_F(TemplateLimits, TemplatesThatMultiplyStopAtTheObjectLimit) {
  // Ten levels of files, each nesting the next ten times: ten billion objects if unchecked.
  for (int level = 0; level < 10; ++level) {
    std::string children;
    for (int k = 0; k < 10; ++k) {
      if (k) children += ",";
      children += level == 9 ? "{\"name\":\"x\"}" : "{\"template\":\"Fan/L" + std::to_string(level + 1) + "\"}";
    }
    assets.write("Fan/L" + std::to_string(level) + ".json",
                 "{\"name\":\"L" + std::to_string(level) + "\",\"children\":[" + children + "]}");
  }
  pf::Scene scene;
  pf::TemplateReport report;
  pf::InstantiateOptions opt;
  opt.inactive = true;
  opt.resources = &res;
  opt.report = &report;
  pf::GameObject* root = pf::instantiate(scene, "Fan/L0", opt);
  ASSERT_NE(root, nullptr);
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.errors.front().find("L0.json"), std::string::npos) << report.errors.front();
  EXPECT_NE(report.errors.front().find("more than"), std::string::npos) << report.errors.front();
  EXPECT_LE(scene.objectCount(), pf::kMaxInstantiatedObjects + 1);
}

TEST_F(TemplateLimits, AFileLargerThanTheLimitIsNotRead) {
  const std::filesystem::path big = assets.root() / "Big.json";
  { std::ofstream(big) << "{\"name\":\"big\"}"; }
  std::filesystem::resize_file(big, pf::kMaxResourceBytes + 1);  // sparse: no disk used
  EXPECT_EQ(res.loadTemplate("Big"), nullptr);
  EXPECT_NE(res.lastError().find("Big.json"), std::string::npos) << res.lastError();
  EXPECT_NE(res.lastError().find("more than"), std::string::npos) << res.lastError();
  EXPECT_EQ(res.loadText("Big"), nullptr);  // not a .txt: missing, never read either
}

TEST(JsonDepth, CountsBracketsOutsideStrings) {
  const std::pair<const char*, size_t> cases[] = {
      {"", 0}, {"12", 0}, {"[]", 1}, {"{\"a\":[1,{\"b\":[]}]}", 4}, {"\"[[[[\"", 0},
      {"[\"\\\"[\"]", 1}, {"]]]]", 0}, {"[[[", 3},
  };
  for (auto [text, depth] : cases) EXPECT_EQ(pf::jsonNestingDepth(text), depth) << text;
}

}  // namespace
