// The content validator on small broken asset folders: each fault is reported, with its file.
#include "game/content/AssetValidator.h"
#include "game/content/ContentComponents.h"
#include "platform/template/ComponentRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

// Owns one uniquely named temporary asset folder for the length of a scope. Two instances can live
// side by side, which the symlink test relies on. Pass it by reference: a copy would hold the same
// dir, and the copy's destructor would delete the folder while the original still uses it.
struct Fixture {
  std::filesystem::path dir;
  Fixture() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("stampede_validate_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    // Track is the only material each folder starts with, so a template that names another one,
    // such as Chrome, refers to something undefined.
    write("Materials/Materials.json", R"({"materials": [{"name": "Track", "color": "#FFFFFF"}]})");
  }
  ~Fixture() {
    // The error_code overload reports a failed removal through ec instead of throwing; an
    // exception leaving a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& rel, const std::string& text) const {
    // An ofstream does not create missing directories, so the parent has to exist first. The
    // stream is a temporary: it is flushed and closed at the end of its statement, and the
    // validator then reads a complete file.
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
};

// A valid straight module of the given kind and path, with an anchor.
std::string module(int kind, const std::string& path, const std::string& extra = "",
                   const std::string& anchor = "ItemAnchor") {
  // extra is pasted inside "fields" right after the anchor's closing quote, so it must begin with
  // a comma. Passing R"(, "length": 0)" yields a second "length" key after the 25, and the
  // zero-length case depends on the later key winning. The child is called ItemAnchor whatever
  // anchor says, so the anchor "Anchor" gives a path that leads nowhere.
  return R"({"name": "M", "components": [{"type": "ItemMapModel", "fields": {"type": )" + std::to_string(kind) +
         R"(, "length": 25, "pathRes": ")" + path + R"(", "itemAnchor": ")" + anchor + "\"" + extra +
         R"(}}], "children": [{"name": "ItemAnchor"}]})";
}

struct ContentValidator : ::testing::Test {
  // Runs once, ahead of the suite's first test, because validateAssets judges component types
  // against the registry filled here. NotYetWritten is a type the registry does not know.
  static void SetUpTestSuite() { registerContentComponents(); }
  AssetReport run(const Fixture& f) { return validateAssets(f.dir, pf::componentRegistry()); }
};

TEST_F(ContentValidator, ACleanFolderPassesAndUnknownTypesAreOnlyWarnings) {
  Fixture f;
  f.write("Modules/Jump_01.json", module(1, "Modules/Jump_01"));
  // A kind 0 module may leave itemAnchor out; the same omission on a kind 3 module is an error in
  // the fault table below.
  f.write("Modules/Start.json", R"({"name": "S", "components": [{"type": "ItemMapModel",
      "fields": {"type": 0, "length": 12.5, "pathRes": "Modules/Start"}},
      {"type": "NotYetWritten", "fields": {"x": 1}}]})");
  f.write("Level.json", R"({"name": "L", "components": [{"type": "LevelController", "fields": {
      "startPieceTemplate": "Modules/Start", "mapItemJump": ["Modules/Jump_01"]}}]})");
  f.write("Animators/Hero.json", R"({"not": "a template"})");
  // The name head7 fits the outfit pattern, whereas Skin/hat.json in the fault table does not.
  f.write("Skin/head7.json", R"({"name": "Hat"})");
  f.write("LevelConfig/Level1.txt", R"({"boss": {"blood": 1, "power": 1, "armor": 1}})");
  AssetReport r = run(f);
  // Each error becomes a failure of its own, so a broken run prints the full list and not just a
  // count.
  for (auto& e : r.errors) ADD_FAILURE() << e;
  // The four are Jump_01, Start, Level and Skin/head7. The materials file is not counted as a
  // template either.
  EXPECT_EQ(r.templatesChecked, 4);  // Animators/ holds documents, not templates
  ASSERT_GE(r.warnings.size(), 1u);
  // Searches all the warnings for a fragment, so further warnings about this folder do not fail
  // the test.
  auto warned = [&](const std::string& frag) {
    for (auto& w : r.warnings)
      if (w.find(frag) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("'NotYetWritten'"));
}

TEST_F(ContentValidator, EachFaultIsReportedWithItsFile) {
  struct Case {
    const char* name;
    std::string file;
    std::string body;
    std::string expect;  // fragment of one error line
  };
  // Each body is meant to show one fault, and expect is the part of the message that identifies
  // it. Messages run from the file to the object's path to Component.field. The template's root is
  // written <root>, and a child's path starts below the root, so child C of M is just "C".
  const std::vector<Case> cases = {
      {"malformed JSON", "Modules/A.json", R"({"name": "A", )", "Modules/A.json: malformed JSON"},
      {"unknown node key", "Modules/A.json", R"({"name": "A", "chidlren": []})", "chidlren: unknown key"},
      {"unknown tag", "A.json", R"({"name": "A", "tag": "Neutral Standard Collider"})",
       "A.json: <root>: unknown tag 'Neutral Standard Collider'"},
      {"unknown layer", "A.json", R"({"name": "A", "layer": "Allies"})", "unknown layer 'Allies'"},
      {"broken object path", "Modules/M.json",
       module(2, "Modules/M", "", "Anchor"),
       "ItemMapModel.itemAnchor: no object at path 'Anchor'"},
      {"missing nested template", "A.json", R"({"name": "A", "children": [{"template": "Characters/Gone"}]})",
       "nested template 'Characters/Gone' not loaded"},
      {"missing template reference", "A.json",
       R"({"name": "A", "components": [{"type": "MeshRenderer", "fields": {"material": "Chrome"}}]})",
       "material 'Chrome' is not defined"},
      {"kind out of range", "Modules/M.json", module(7, "Modules/M"), "ItemMapModel.type: 7 is not a module kind"},
      {"zero length", "Modules/M.json", module(2, "Modules/M", R"(, "length": 0)"),
       "ItemMapModel.length: must be positive"},
      {"wrong pathRes", "Modules/M.json", module(2, "Modules/Other"),
       "ItemMapModel.pathRes: 'Modules/Other' should be this template's path 'Modules/M'"},
      {"no anchor on a pickup module", "Modules/M.json",
       R"({"name": "M", "components": [{"type": "ItemMapModel", "fields": {"type": 3, "length": 25, "pathRes": "Modules/M"}}]})",
       "ItemMapModel.itemAnchor: missing"},
      {"record off the root", "Modules/M.json",
       R"({"name": "M", "children": [{"name": "C", "components": [{"type": "ItemMapModel"}]}]})",
       "C: ItemMapModel must be on the template root"},
      {"bad field value", "A.json",
       R"({"name": "A", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Torus"}}]})",
       "MeshRenderer.mesh: expected a mesh kind"},
      {"missing animator controller", "A.json",
       R"({"name": "A", "components": [{"type": "Animator", "fields": {"controller": "Animators/Nobody"}}]})",
       "Animator.controller: no controller 'Animators/Nobody'"},
      {"outfit named off pattern", "Skin/hat.json", R"({"name": "Hat"})", "Skin/hat.json: an outfit model must be named"},
      {"level config not JSON", "LevelConfig/Level3.txt", "enemys: lots and lots", "LevelConfig/Level3.txt: not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's broken file from causing errors in the next.
    Fixture f;
    f.write(c.file, c.body);
    // Twice: reporting a fault must not mend it behind the designer's back (say, by defining
    // the missing material), or the next validation in the same process would pass.
    for (int pass = 1; pass <= 2; ++pass) {
      // Tells a fault that was missed at once (pass 1) from one that vanished after being reported
      // (pass 2).
      SCOPED_TRACE(pass);
      AssetReport r = run(f);
      EXPECT_FALSE(r.ok());
      // One matching line is enough here: a fault may bring other errors with it, and their number
      // is not checked.
      bool found = false;
      for (auto& e : r.errors) found = found || e.find(c.expect) != std::string::npos;
      EXPECT_TRUE(found) << "wanted: " << c.expect << "\ngot: " << (r.errors.empty() ? "(none)" : r.errors[0]);
    }
  }
}

TEST_F(ContentValidator, ModuleListsMustHoldModulesOfTheirKind) {
  Fixture f;
  f.write("Modules/Jump_01.json", module(1, "Modules/Jump_01"));
  f.write("Modules/Speed_01.json", module(3, "Modules/Speed_01"));
  // Start is deliberately given kind 2 although the start piece has to be kind 0. Jump_01 and
  // Speed_01 have the kinds their own lists want, 1 and 3.
  f.write("Modules/Start.json", module(2, "Modules/Start"));
  f.write("Level.json", R"({"name": "L", "components": [{"type": "LevelController", "fields": {
      "startPieceTemplate": "Modules/Start",
      "mapItemJump": ["Modules/Jump_01", "Modules/Speed_01"],
      "mapItemSpeed": ["Modules/Speed_01", "Modules/Nowhere"]}}]})");
  AssetReport r = run(f);
  // List positions count from zero, and the single startPieceTemplate is reported as entry [0].
  // The correct entries, mapItemJump[0] and mapItemSpeed[0], must stay silent; the exact error
  // count below checks that.
  std::vector<std::string> expected = {
      "LevelController.startPieceTemplate[0]: 'Modules/Start' has kind 2 but the list holds kind 0",
      "LevelController.mapItemJump[1]: 'Modules/Speed_01' has kind 3 but the list holds kind 1",
      "LevelController.mapItemSpeed[1]: 'Modules/Nowhere' is not a track module",
  };
  // The missing entry is also a bad template reference of the controller itself.
  EXPECT_EQ(r.errors.size(), expected.size() + 1);
  // Matches by content, so the validator is free to report the errors in another order.
  for (auto& want : expected) {
    bool found = false;
    for (auto& e : r.errors) found = found || e.find(want) != std::string::npos;
    EXPECT_TRUE(found) << want;
  }
}

TEST_F(ContentValidator, ALinkOutOfTheFolderIsReportedUnderItsOwnName) {
  Fixture f;
  // A second temporary folder holds the link's target, which puts it outside the tree being
  // validated. Cleaning up f removes only the link, since remove_all does not follow symlinks.
  Fixture outside;
  outside.write("secrets/passwords.txt", "not for the game");
  // create_symlink does not make parent folders, and nothing has been written to Modules yet.
  std::filesystem::create_directories(f.dir / "Modules");
  std::filesystem::create_symlink(outside.dir / "secrets/passwords.txt", f.dir / "Modules/Evil.json");
  AssetReport r = run(f);
  bool named = false;
  for (auto& e : r.errors) named = named || e.find("Modules/Evil.json") != std::string::npos;
  EXPECT_TRUE(named) << (r.errors.empty() ? "no error" : r.errors[0]);
  // The fragment occurs in the target's path, so this fails if a message shows where the link
  // leads instead of the link's own name.
  for (auto& e : r.errors) EXPECT_EQ(e.find("passwo"), std::string::npos) << e;
}

TEST_F(ContentValidator, AMissingFolderIsAnError) {
  // The problem comes back as an ordinary report with one entry; no exception is expected. The
  // ASSERT on the size keeps errors[0] from being read when the list is empty.
  AssetReport r = validateAssets("/nonexistent/stampede/assets", pf::componentRegistry());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("assets folder not found"), std::string::npos);
}

}  // namespace

namespace {

// A straight obstacle module whose children are given as JSON.
std::string moduleWith(const std::string& children) {
  // children must hold at least one JSON object, because a comma is already placed before it;
  // several siblings can be passed, separated by commas. The text has to be saved as
  // Modules/M.json, or its pathRes would be an error of its own.
  return R"({"name": "M", "components": [{"type": "ItemMapModel", "fields": {"type": 2, "length": 25,
      "pathRes": "Modules/M", "itemAnchor": "ItemAnchor"}}], "children": [{"name": "ItemAnchor"}, )" +
         children + "]}";
}

TEST_F(ContentValidator, HazardsThatCannotRunAreNamed) {
  struct Case {
    const char* name;
    std::string children;
    const char* expect;
  };
  // Trap has two children, Lamp at 0 and Button at 1, so the index 2 is the first one out of
  // range. The ball case passes two siblings, and its sensor finds the ball by name but has an
  // empty path.
  const std::vector<Case> cases = {
      {"zero-length phase", R"({"name": "Box", "components": [{"type": "Obstacle1_MovingLongBox",
           "fields": {"moving": true, "movingTime": 0}}]})",
       "Modules/M.json: Box: Obstacle1_MovingLongBox: phase 1 lasts 0 s"},
      {"negative first swing", R"({"name": "Axe", "components": [{"type": "Obstacle9_Axe", "fields": {"time": -1}}]})",
       "Axe: Obstacle9_Axe: phase 1 lasts -1 s"},
      {"rolling ball without markers", R"({"name": "Ball"}, {"name": "Sensor", "components": [
           {"type": "Obstacle_RollingBall", "fields": {"theBall": "Ball", "tranPaths": []}}]})",
       "Sensor: Obstacle_RollingBall: it has no path marker"},
      {"trapAnimatorIndex past the children", R"({"name": "Trap", "children": [{"name": "Lamp"},
           {"name": "Button", "components": [{"type": "TriggerButton", "fields": {"trapAnimatorIndex": 2}}]}]})",
       "Trap/Button: TriggerButton: trapAnimatorIndex 2 is past its parent's 2 children"},
      {"button with no trap", R"({"name": "Trap", "children": [{"name": "Button", "components": [
           {"type": "TriggerButton", "fields": {"usingScript": true, "trapElements": []}}]}]})",
       "Trap/Button: TriggerButton: no trap element to fire"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.write("Modules/M.json", moduleWith(c.children));
    AssetReport r = run(f);
    // Stricter than the fault table above: the hazard must be the only error, so the rest of each
    // module has to be valid. A failed ASSERT leaves the test and skips the remaining cases.
    ASSERT_EQ(r.errors.size(), 1u) << (r.errors.empty() ? "(none)" : r.errors[0]);
    EXPECT_NE(r.errors[0].find(c.expect), std::string::npos) << r.errors[0];
  }
}

// Wired right (the third child carries the trap's animation), and a bare button part that
// modules wire up when they place it: neither is a fault.
TEST_F(ContentValidator, WiredButtonsAndBareButtonPartsPass) {
  Fixture f;
  // Counting from zero, index 2 is Crusher, the child with the Animator; the button itself is
  // child 3.
  f.write("Modules/M.json", moduleWith(R"({"name": "Trap", "children": [{"name": "A"}, {"name": "B"},
      {"name": "Crusher", "components": [{"type": "Animator"}]},
      {"name": "Button", "components": [{"type": "TriggerButton", "fields": {"trapAnimatorIndex": 2}}]}]})"));
  // Here the button is the template's root and leaves trapElements out. A scripted button placed
  // under a Trap with an empty list is an error in the table above.
  f.write("Obstacles/Button.json", R"({"name": "Button", "components": [{"type": "TriggerButton",
      "fields": {"usingScript": true}}]})");
  AssetReport r = run(f);
  for (auto& e : r.errors) ADD_FAILURE() << e;
}

}  // namespace
