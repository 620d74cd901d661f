/*
 * Writes real files into a throw-away folder and loads them through one pf::Resources object,
 * giving paths without their extension. The tests then compare pointers, lastError() and captured
 * log lines. Successful and failed loads are both expected to be remembered per path, so a test
 * that needs a fresh load uses a path it has not asked for before. The later tests check that no
 * path or symlink leads out of the root, and how files are listed and the default root is chosen.
 */
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testsupport::TempAssets;

// 2 x 1 RGBA picture: one red pixel, one green.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
    0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x04, 0x01, 0x10, 0xf8, 0x03,
    0xfd, 0x4e, 0x95, 0xc1, 0x6f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

struct ResourceCache : ::testing::Test {
  // Declared before res, which is built from its root: the folder exists before res does and is
  // removed only after res is gone.
  TempAssets tmp;
  pf::Resources res{tmp.root()};
};

TEST_F(ResourceCache, LoadsEachKindByPathAndReturnsTheCachedObject) {
  tmp.write("LevelConfig/Level12.txt", R"({"boss":{"blood":66,"power":66,"armor":1.5}})");
  tmp.write("Modules/Jump_01.json", R"({"name":"Jump_01","children":[{"name":"Pad"}]})");
  tmp.write("Animators/Hero.json", R"({"states":["Idle","Run"]})");
  // The size is passed because the picture holds zero bytes: read as a C string it would end after
  // the first 8.
  tmp.write("Skin/Icon/head7.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
  tmp.write("Sounds/Jump.wav", "RIFF");

  const std::string* text = res.loadText("LevelConfig/Level12");
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->find("boss"), std::string::npos);
  // Compares addresses, not texts: a second read of the file would give equal text in another
  // object.
  EXPECT_EQ(res.loadText("LevelConfig/Level12"), text);

  const pf::Template* t = res.loadTemplate("Modules/Jump_01");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->root.name, "Jump_01");
  EXPECT_EQ(t->resourcePath, "Modules/Jump_01");
  EXPECT_EQ(res.loadTemplate("Modules/Jump_01"), t);

  // Rewriting the file does not reload it: the cache holds for the run.
  tmp.write("Modules/Jump_01.json", R"({"name":"Changed"})");
  EXPECT_EQ(res.loadTemplate("Modules/Jump_01")->root.name, "Jump_01");

  const nlohmann::json* doc = res.loadJson("Animators/Hero");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ((*doc)["states"][1], "Run");

  const pf::Image* img = res.loadImage("Skin/Icon/head7");
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->height, 1);
  // 2 x 1 pixels of 4 bytes make 8. Asserted, since the next lines index into the buffer.
  ASSERT_EQ(img->rgba.size(), 8u);
  EXPECT_EQ(img->rgba[0], 255);
  // The second pixel starts at byte 4, so its green is byte 4 + 1 = 5.
  EXPECT_EQ(img->rgba[5], 255);

  // The file holds just the four letters RIFF, so finding a sound does not depend on its content
  // being playable.
  EXPECT_TRUE(res.soundFile("Sounds/Jump").has_value());
  EXPECT_FALSE(res.soundFile("Sounds/Nope").has_value());
}

TEST_F(ResourceCache, MalformedDocumentsNameTheFileAndTheField) {
  struct Case {
    const char* body;
    const char* fragment;  // expected in the error
  };
  const Case cases[] = {
      {R"({"name": "A", "children": [ )", "malformed JSON"},
      {R"({"name": "A", "position": [1, 2]})", "position: expected [x, y, z]"},
      {R"({"name": "A", "children": [{"name": "B", "scael": [1, 1, 1]}]})", "B.scael: unknown key"},
      {R"({"name": "A", "components": [{"fields": {}}]})", "components[0].type: missing component type"},
      {R"({"name": "A", "components": [{"type": "X", "fields": 3}]})", "components[0].fields: expected an object"},
      {R"({"name": "A", "children": [{"tag": "NeutralChar"}]})", "missing name"},
      {R"({"name": "A/B"})", "cannot contain '/'"},
      {R"({"name": "A", "active": "yes"})", "active: expected true or false"},
      // A number past double's range is the library's range error, not a syntax error.
      {R"({"name": "A", "position": [1e999, 0, 0]})", "unreadable JSON"},
  };
  int i = 0;
  for (const auto& c : cases) {
    // A new path for each case (Broken/T0, Broken/T1 and so on): on a shared one the cached
    // failure of the first case would answer for the rest.
    const std::string path = "Broken/T" + std::to_string(i++);
    tmp.write(path + ".json", c.body);
    pf::log::LogCapture logs;
    EXPECT_EQ(res.loadTemplate(path), nullptr) << c.body;
    EXPECT_NE(res.lastError().find(path + ".json"), std::string::npos) << res.lastError();
    EXPECT_NE(res.lastError().find(c.fragment), std::string::npos) << res.lastError();
    EXPECT_TRUE(logs.contains(path + ".json"));
    // The failure is cached: asked again, no second log line, same answer.
    logs.clear();
    EXPECT_EQ(res.loadTemplate(path), nullptr);
    EXPECT_NE(res.lastError().find(c.fragment), std::string::npos);
    EXPECT_EQ(logs.lines().size(), 0u);
  }
}

TEST_F(ResourceCache, AnOverflowingNumberInADocumentIsOneErrorNamingTheFile) {
  // Correct JSON grammar, but far beyond double's limit of about 1.8e308, so the load has to fail
  // on the value and not on the syntax.
  tmp.write("Animators/Huge.json", R"({"speed": -1e999})");
  pf::log::LogCapture logs;
  EXPECT_EQ(res.loadJson("Animators/Huge"), nullptr);
  EXPECT_NE(res.lastError().find("Animators/Huge.json"), std::string::npos) << res.lastError();
  EXPECT_TRUE(logs.contains("Animators/Huge.json"));
}

TEST_F(ResourceCache, NothingOutsideTheRootCanBeOpened) {
  // The targets really exist and the JSON is well formed, so a null below means refused, not
  // missing or unreadable.
  TempAssets::writeAt(tmp.outside() / "secret.txt", "password");
  TempAssets::writeAt(tmp.outside() / "secret.json", R"({"name":"Secret"})");
  std::filesystem::create_symlink(tmp.outside() / "secret.txt", tmp.root() / "link.txt");
  std::filesystem::create_directories(tmp.root() / "Skin");
  std::filesystem::create_directory_symlink(tmp.outside(), tmp.root() / "Skin" / "escape");
  tmp.write("Inside/ok.txt", "fine");
  std::filesystem::create_symlink(tmp.root() / "Inside/ok.txt", tmp.root() / "inner.txt");

  EXPECT_EQ(res.loadText("../secret"), nullptr);
  // Joining an absolute path to the root with the filesystem's / operator would drop the root
  // altogether.
  EXPECT_EQ(res.loadText((tmp.outside() / "secret").string()), nullptr);
  EXPECT_EQ(res.loadText("link"), nullptr);  // symlink pointing out
  // lastError() speaks of the latest load, so this check has to follow the link's load directly.
  EXPECT_NE(res.lastError().find("outside the assets folder"), std::string::npos) << res.lastError();
  EXPECT_EQ(res.loadTemplate("Skin/escape/secret"), nullptr);  // folder symlink pointing out
  // With backslashes taken as separators this climbs from Inside to one level above the root,
  // where secret.txt lies.
  EXPECT_EQ(res.loadText("Inside\\..\\..\\secret"), nullptr);
  ASSERT_NE(res.loadText("inner"), nullptr);  // a symlink that stays inside is fine
  EXPECT_EQ(*res.loadText("inner"), "fine");
}

TEST_F(ResourceCache, ListsResourcePathsAndProcessRootFollowsTheEnvironment) {
  // Written B before A, so the expected order below comes from sorting and not from creation.
  tmp.write("Modules/B.json", "{}");
  tmp.write("Modules/A.json", "{}");
  tmp.write("Modules/readme.txt", "x");
  tmp.write("Top.json", "{}");
  EXPECT_EQ(res.list("Modules", ".json"), (std::vector<std::string>{"Modules/A", "Modules/B"}));
  // An empty folder name lists from the root down, subfolders included.
  EXPECT_EQ(res.list("", ".json"), (std::vector<std::string>{"Modules/A", "Modules/B", "Top"}));
  EXPECT_TRUE(res.list("Nope", ".json").empty());

  ::setenv("STAMPEDE_ASSETS", tmp.root().c_str(), 1);
  EXPECT_EQ(pf::defaultAssetsRoot(), tmp.root());
  ::unsetenv("STAMPEDE_ASSETS");
  // The same process gets a different answer once the variable is gone, so the root cannot be
  // remembered from the first call.
  EXPECT_EQ(pf::defaultAssetsRoot().filename(), "assets");
  EXPECT_TRUE(std::filesystem::is_directory(pf::defaultAssetsRoot()));
}

}  // namespace
