/*
 * Checks that JSON templates become live object trees in a scene, with component fields filled
 * through a registry that maps JSON names to C++ members. The fixture tests write templates to a
 * temporary asset folder, build them through the fixture's make helpers, then compare the
 * resulting objects and the collected report. Resources, registry, scene and report are shared by
 * all builds within one test, so repeated builds add to the same scene, and a test that counts
 * problems per build resets the report first. Two pieces of state outlive a fixture: the static
 * awake counter, which its constructor resets, and the process-wide layer table, which the test
 * that names a layer restores itself.
 */
#include "platform/core/Log.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

namespace {

using testsupport::TempAssets;

// The values are spelled out because templates give the number, not the name: "kind": 2 has to
// arrive as C.
enum class Kind { A = 0, B = 1, C = 2 };

// Carries one number so a test can tell which of several Target components a reference reached.
struct Target : pf::Component {
  int value = 0;
};

// One field of every kind, and a record of what awake saw.
struct Probe : pf::Component {
  // Defaults here are mostly not zero, so a field that kept its default can be told from one that
  // was cleared.
  int count = 1;
  float speed = 2.5f;
  bool flag = false;
  std::string label = "default";
  glm::vec3 offset{0.0f};
  glm::vec4 tint{1.0f};
  Kind kind = Kind::A;
  pf::ObjectRef anchor;
  // Written as an object path in JSON like anchor, but it resolves to the Target component on that
  // object, so it can also fail when the object exists without one.
  pf::Ref<Target> target;
  // Keeps both the path as written and the template it resolved to; the tests check the two
  // separately.
  pf::TemplateRef spawn;
  std::vector<pf::ObjectRef> parts;
  std::vector<float> weights;
  // std::vector<bool> packs its elements and has no bool& to hand out, so it deserves its own case
  // beside the float list.
  std::vector<bool> switches;

  // Filled in by awake, so a test can look afterwards at what was already in place at that moment.
  bool awokeWithTarget = false;
  size_t objectsAtAwake = 0;
  // Shared by every Probe in the process, so a test compares it with the number of builds it has
  // activated so far.
  static inline int awakeCount = 0;
  void awake() override {
    ++awakeCount;
    awokeWithTarget = target.isValid();
    objectsAtAwake = scene().objectCount();
  }
};

// Member order matters: res is constructed from tmp.root(), so tmp must come first. Destruction
// runs in reverse, so the scene goes before the registry, resources and folder it was built from.
struct TemplateTest : ::testing::Test {
  TempAssets tmp;
  pf::Resources res{tmp.root()};
  pf::ComponentRegistry reg;
  pf::Scene scene;
  pf::TemplateReport report;

  // The string is the JSON key and the member pointer says where its value goes and of what type,
  // so a field left out here would be reported as unknown when a template sets it.
  TemplateTest() {
    reg.add<Target>("Target").field("value", &Target::value);
    reg.add<Probe>("Probe")
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("flag", &Probe::flag)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("kind", &Probe::kind)
        .field("anchor", &Probe::anchor)
        .field("target", &Probe::target)
        .field("spawn", &Probe::spawn)
        .field("parts", &Probe::parts)
        .field("weights", &Probe::weights)
        .field("switches", &Probe::switches);
    Probe::awakeCount = 0;
  }

  // Hands out pointers to the fixture's own members, so the options must not outlive the test.
  // Callers change the returned copy to vary a single build.
  pf::InstantiateOptions opts() {
    pf::InstantiateOptions o;
    o.resources = &res;
    o.registry = &reg;
    o.report = &report;
    return o;
  }
  // Gives null when the template cannot be loaded; problems inside a template that does load go to
  // the report and still yield a tree.
  pf::GameObject* make(const std::string& path, pf::InstantiateOptions o) { return pf::instantiate(scene, path, o); }
  pf::GameObject* make(const std::string& path) { return make(path, opts()); }
};

// The broad success case: one template sets every Probe field and the node properties together, so
// a clean report here means that each field kind has a working reader.
TEST_F(TemplateTest, BuildsTheTreeWithPosesTagsLayersAndFields) {
  tmp.write("Fx/Spark.json", R"({"name": "Spark"})");
  tmp.write("Thing.json", R"({
    "name": "Thing", "tag": "NeutralChar", "layer": "Ally Character",
    "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [{"type": "Probe", "fields": {
      "count": 7, "speed": 15, "flag": true, "label": "hi", "offset": [0, 1, 0], "tint": "#FF000080",
      "kind": 2, "anchor": "Body/Head", "target": "Body", "spawn": "Fx/Spark",
      "parts": ["Body", "Body/Head", ""], "weights": [0.5, 1], "switches": [true, false]}}],
    "children": [
      {"name": "Body", "position": [0, 1, 0], "components": [{"type": "Target", "fields": {"value": 4}}],
       "children": [{"name": "Head", "active": false, "position": [0, 0.5, 0]}]},
      {"name": "Shadow", "tag": "Terrain"}
    ]})");
  pf::GameObject* root = make("Thing");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(report.ok()) << (report.errors.empty() ? "" : report.errors[0]);
  EXPECT_EQ(root->name, "Thing");
  EXPECT_EQ(root->tag, "NeutralChar");
  EXPECT_EQ(root->layer, *pf::layerIndex("Ally Character"));
  EXPECT_EQ(root->transform().localPosition, glm::vec3(1, 2, 3));
  EXPECT_TRUE(glm::all(glm::epsilonEqual(root->transform().localEulerAngles(), glm::vec3(0, 90, 0), 1e-3f)));
  EXPECT_EQ(root->transform().localScale, glm::vec3(2));
  ASSERT_EQ(root->childCount(), 2u);
  EXPECT_EQ(root->child(0)->name, "Body");
  EXPECT_EQ(root->child(1)->tag, "Terrain");
  // The path starts below the root, so the root's own name is not part of it. For the height check
  // below, the offsets 1 + 0.5 are doubled by the root's scale to 3 and added to its height of 2,
  // giving 5; a turn about y leaves x and z alone.
  pf::GameObject* head = root->find("Body/Head");
  ASSERT_NE(head, nullptr);
  EXPECT_FALSE(head->activeSelf());
  EXPECT_EQ(head->layer, 0);
  // World pose composes: head sits 1.5 above the root, scaled by 2, turned 90 degrees.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(head->transform().position(), glm::vec3(1, 5, 3), 1e-4f)));

  auto* p = root->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_FLOAT_EQ(p->speed, 15.0f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->offset, glm::vec3(0, 1, 0));
  // The last two hex digits are alpha: 80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(p->tint.r, 1.0f);
  EXPECT_EQ(p->kind, Kind::C);
  EXPECT_EQ(p->anchor, head->ref());
  ASSERT_TRUE(p->target.isValid());
  EXPECT_EQ(p->target->value, 4);
  EXPECT_EQ(p->spawn.path, "Fx/Spark");
  ASSERT_NE(p->spawn.resolved, nullptr);
  // Pointer equality holds only because the resources hand back the same template object on a
  // repeated load.
  EXPECT_EQ(p->spawn.resolved, res.loadTemplate("Fx/Spark"));
  ASSERT_EQ(p->parts.size(), 3u);
  EXPECT_EQ(p->parts[2], root->ref());
  EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(p->switches, (std::vector<bool>{true, false}));
}

// The Probe sits on the root while its target is two levels below, so a valid target in awake
// proves that references are not left until after waking and that children exist before their
// parent wakes.
TEST_F(TemplateTest, AwakeRunsOnceTheWholeTreeExistsWithFieldsSet) {
  tmp.write("T.json", R"({"name": "T", "components": [{"type": "Probe", "fields": {"target": "Late/Deep"}}],
    "children": [{"name": "Late", "children": [{"name": "Deep", "components": [{"type": "Target"}]}]}]})");
  pf::GameObject* root = make("T");
  auto* p = root->getComponent<Probe>();
  EXPECT_EQ(Probe::awakeCount, 1);
  EXPECT_TRUE(p->awokeWithTarget);
  // T, Late and Deep: the count is taken before Level joins the scene.
  EXPECT_EQ(p->objectsAtAwake, 3u);

  // Built inactive (tools), nothing wakes; placed at a world pose under a parent.
  pf::GameObject& parent = scene.createObject("Level");
  parent.transform().localPosition = {0, 0, 100};
  auto o = opts();
  // Suppresses awake for now rather than for good: the counter stays at 1 after the build and
  // moves to 2 once the object is activated below.
  o.inactive = true;
  o.parent = &parent;
  // This option is a world position. With the parent at z = 100, the local position must come out
  // as 125 - 100 = 25.
  o.position = glm::vec3(0, 0, 125);
  pf::GameObject* second = make("T", o);
  EXPECT_EQ(Probe::awakeCount, 1);
  EXPECT_FALSE(second->activeSelf());
  EXPECT_EQ(second->transform().parent(), &parent.transform());
  EXPECT_EQ(second->transform().localPosition, glm::vec3(0, 0, 25));
  second->setActive(true);
  EXPECT_EQ(Probe::awakeCount, 2);
}

// The first child nests Model with overrides and the second without, so the same source must give
// both a changed and an untouched copy; an override that leaked into the shared template would
// show on the second.
TEST_F(TemplateTest, NestedTemplatesTakeOverridesAndResolvePathsThroughThem) {
  tmp.write("Model.json", R"({"name": "Model", "tag": "Terrain", "position": [5, 5, 5],
    "components": [{"type": "Probe", "fields": {"anchor": "Head/Anchor"}}],
    "children": [{"name": "Head", "children": [{"name": "Anchor"}]}]})");
  tmp.write("Char.json", R"({"name": "Char", "components": [{"type": "Probe", "fields": {"anchor": "Look/Head/Anchor"}}],
    "children": [{"template": "Model", "name": "Look", "position": [0, 1, 0],
                  "components": [{"type": "Target", "fields": {"value": 9}}],
                  "children": [{"name": "Extra"}]},
                 {"template": "Model"}]})");
  pf::GameObject* root = make("Char");
  ASSERT_TRUE(report.ok()) << report.errors[0];
  ASSERT_EQ(root->childCount(), 2u);
  pf::GameObject* look = root->child(0);
  EXPECT_EQ(look->name, "Look");
  EXPECT_EQ(look->tag, "Terrain");                            // kept from the nested root
  EXPECT_EQ(look->transform().localPosition, glm::vec3(0, 1, 0));  // overridden
  EXPECT_EQ(look->getComponent<Target>()->value, 9);               // added by the outer template
  EXPECT_NE(look->find("Extra"), nullptr);
  EXPECT_EQ(root->child(1)->name, "Model");
  EXPECT_EQ(root->child(1)->transform().localPosition, glm::vec3(5));
  // Paths are relative to the template that wrote them.
  EXPECT_EQ(look->getComponent<Probe>()->anchor, look->find("Head/Anchor")->ref());
  // Both Probes end at the same object by different paths: the outer template writes
  // Look/Head/Anchor, while Model writes Head/Anchor from its own root.
  EXPECT_EQ(root->getComponent<Probe>()->anchor, look->find("Head/Anchor")->ref());
}

// A bad value costs only its own field, and a bad node only its own content: the build goes on and
// returns a tree.
TEST_F(TemplateTest, DataProblemsAreReportedWithFileNodeAndFieldAndKeepDefaults) {
  tmp.write("Bad.json", R"({"name": "Bad", "layer": "No Such Layer",
    "components": [
      {"type": "Probe", "fields": {"count": "seven", "speed": 3, "anchor": "Nope/Gone", "target": "Plain",
                                   "spawn": "Fx/Missing", "tint": "#GG0000", "weights": [1, "x"], "sped": 1}},
      {"type": "FutureBehaviour", "fields": {"anything": 1}}],
    "children": [{"name": "Plain"}, {"template": "Missing/Model", "name": "Hole"}]})");
  // Must exist before the first build, since the unknown type is logged then.
  pf::log::LogCapture logs;
  pf::GameObject* root = make("Bad");
  ASSERT_NE(root, nullptr);
  // Matches a fragment anywhere in any error, so the checks do not depend on the order in which
  // problems are found.
  auto has = [&](const std::string& frag) {
    for (auto& e : report.errors)
      if (e.find(frag) != std::string::npos) return true;
    return false;
  };
  const std::string file = (tmp.root() / "Bad.json").string();
  EXPECT_TRUE(has(file + ": <root>: unknown layer 'No Such Layer'"));
  EXPECT_TRUE(has(file + ": <root>: Probe.count: expected an integer"));
  EXPECT_TRUE(has("Probe.anchor: no object at path 'Nope/Gone'"));
  EXPECT_TRUE(has("Probe.target: object 'Plain' has no component of the referenced type"));
  EXPECT_TRUE(has("Probe.spawn: template 'Fx/Missing' not loaded (" + (tmp.root() / "Fx/Missing.json").string() +
                  ": no such resource)"));
  EXPECT_TRUE(has("Probe.tint: expected a colour"));
  EXPECT_TRUE(has("Probe.weights: [1]: expected a number"));
  EXPECT_TRUE(has("Probe.sped: unknown field"));
  EXPECT_TRUE(has("Hole: nested template 'Missing/Model' not loaded"));
  // Layer, count, anchor, target, spawn, tint, weights, sped and the nested template make nine.
  // The exact total also catches an error reported twice or one nobody expected.
  EXPECT_EQ(report.errors.size(), 9u);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("unknown component type 'FutureBehaviour' skipped"), std::string::npos);

  auto* p = root->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 1);  // default kept
  EXPECT_FLOAT_EQ(p->speed, 3.0f);  // the good fields still apply
  EXPECT_TRUE(p->anchor.isNull());
  // One bad element rejects the whole list: the valid 1 before "x" is not kept.
  EXPECT_TRUE(p->weights.empty());
  EXPECT_EQ(root->components().size(), 1u);
  EXPECT_NE(root->find("Hole"), nullptr);  // placeholder keeps the tree's shape
  EXPECT_EQ(root->layer, 0);
  EXPECT_TRUE(logs.contains("unknown component type 'FutureBehaviour'"));

  // The unknown type is logged once per template, however often it is built.
  logs.clear();
  make("Bad");
  EXPECT_EQ(logs.count("FutureBehaviour"), 0u);
}

// Later builds reuse what the first resolved by name; declarations made since must still show,
// and problems must be reported on every build, not just the first.
TEST_F(TemplateTest, RebuildsSeeLaterDeclarationsAndReportProblemsEachTime) {
  struct Late : pf::Component {
    int future = 0;
  };
  // The returned builder is kept so that a field can be added later without declaring the type
  // again.
  auto late = reg.add<Late>("Late");  // no fields yet
  tmp.write("Later.json", R"({"name": "Later", "layer": "Template Test Layer",
    "components": [{"type": "Late", "fields": {"future": 5}}, {"type": "Target", "fields": {"value": 2}},
                   {"type": "LateType"}]})");
  for (int build = 0; build < 2; ++build) {
    // Builds append to the report, so without this reset the second pass would count the first
    // one's errors as well.
    report = {};
    pf::GameObject* root = make("Later");
    ASSERT_NE(root, nullptr);
    // The layer and the field only; the unknown component type is not an error and is listed in
    // unknownTypes instead.
    ASSERT_EQ(report.errors.size(), 2u) << "build " << build;
    EXPECT_NE(report.errors[0].find("unknown layer 'Template Test Layer'"), std::string::npos);
    EXPECT_NE(report.errors[1].find("<root>: Late.future: unknown field"), std::string::npos);
    EXPECT_EQ(report.unknownTypes, std::vector<std::string>{"LateType"});
    EXPECT_EQ(root->getComponent<Target>()->value, 2);
  }

  // Declares no new type, so anything remembered from the earlier builds has to notice a change in
  // fields as well as a change in the set of types.
  late.field("future", &Late::future);  // a field alone, on a type already resolved
  report = {};
  pf::GameObject* root = make("Later");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(report.errors.size(), 1u);  // the layer only
  EXPECT_EQ(root->getComponent<Late>()->future, 5);

  // Registers the same C++ type under a second name, which is why two Target components turn up
  // below.
  reg.add<Target>("LateType").field("value", &Target::value);
  // The layer table is the whole process's: the slot is freed again however the test ends.
  ASSERT_TRUE(pf::PhysicsLayers::layerName(30).empty());
  ASSERT_TRUE(pf::PhysicsLayers::nameLayer(30, "Template Test Layer"));
  // A failed ASSERT returns from the test body at once, so the cleanup has to sit in a destructor.
  // It is declared after naming succeeded, so it clears only a name this test set.
  struct Unname {
    ~Unname() { pf::PhysicsLayers::unnameLayer(30); }
  } unname;
  report = {};
  root = make("Later");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(report.errors.empty()) << report.errors.front();
  EXPECT_TRUE(report.unknownTypes.empty());
  EXPECT_EQ(root->layer, 30);
  EXPECT_EQ(root->getComponent<Late>()->future, 5);
  EXPECT_EQ(root->getComponents<Target>().size(), 2u);  // "Target" and "LateType"
  // Components keep the template's order: the first is "Target" with 2, ahead of "LateType", for
  // which no fields are given.
  EXPECT_EQ(root->getComponents<Target>()[0]->value, 2);
}

// Object paths name the objects of the build that reads them, as a walk over the names would
// find them: the first child of a name, through nested templates too, in each of many builds.
TEST_F(TemplateTest, PathsNameTheirOwnBuildsObjectsLikeAWalkByName) {
  // Two children share a name but carry different values, so the value alone shows which one a
  // path picked.
  tmp.write("Pair.json", R"({"name": "Pair", "components": [{"type": "Probe", "fields": {"target": "Twin"}}],
    "children": [{"name": "Twin", "components": [{"type": "Target", "fields": {"value": 1}}]},
                 {"name": "Twin", "components": [{"type": "Target", "fields": {"value": 2}}]}]})");
  tmp.write("Rig.json", R"({"name": "Rig", "components": [{"type": "Probe", "fields": {
      "anchor": "Pair", "target": "Pair/Twin", "parts": ["Slot/Deep", "Pair", "Side", "Nope"]}}],
    "children": [{"name": "Slot", "children": [{"name": "Deep"}]}, {"template": "Pair"},
                 {"template": "Pair", "name": "Side"}]})");
  // Earlier trees stay in the scene, so a reference that still pointed into a previous build would
  // be valid yet wrong; the comparisons with this build's own children catch that.
  for (int build = 0; build < 3; ++build) {
    report = {};
    pf::GameObject* root = make("Rig");
    ASSERT_NE(root, nullptr);
    // Only "Nope" fails. The index in the message counts from zero, so the fourth entry is [3].
    ASSERT_EQ(report.errors.size(), 1u) << "build " << build;
    EXPECT_NE(report.errors[0].find("Probe.parts: [3]: no object at path 'Nope'"), std::string::npos);
    const Probe* rig = root->getComponent<Probe>();
    pf::GameObject* pair = root->child(1);
    pf::GameObject* side = root->child(2);
    ASSERT_EQ(pair->name, "Pair");
    ASSERT_EQ(side->name, "Side");
    EXPECT_EQ(rig->anchor, pair->ref()) << "build " << build;
    ASSERT_TRUE(rig->target.isValid());
    EXPECT_EQ(rig->target->value, 1);
    EXPECT_EQ(&rig->target->gameObject(), pair->child(0));
    // Each nested build resolves in its own objects.
    EXPECT_EQ(&pair->getComponent<Probe>()->target->gameObject(), pair->child(0));
    // Side is the same template as Pair under another name, so its Twin must be its own child and
    // not the one in Pair.
    EXPECT_EQ(&side->getComponent<Probe>()->target->gameObject(), side->child(0));
    EXPECT_TRUE(rig->parts.empty());  // one part did not resolve: the list keeps its default
  }
  // The same shape without the unresolvable entry, so the list is actually filled and each element
  // can be checked, including a path that goes into a renamed nested template.
  tmp.write("Rig2.json", R"({"name": "Rig2", "components": [{"type": "Probe", "fields": {
      "parts": ["Slot/Deep", "Pair", "Side/Twin"]}}],
    "children": [{"name": "Slot", "children": [{"name": "Deep"}]}, {"template": "Pair"},
                 {"template": "Pair", "name": "Side"}]})");
  for (int build = 0; build < 2; ++build) {
    report = {};
    pf::GameObject* root = make("Rig2");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(report.ok()) << report.errors[0];
    const Probe* rig = root->getComponent<Probe>();
    ASSERT_EQ(rig->parts.size(), 3u);
    EXPECT_EQ(rig->parts[0], root->find("Slot/Deep")->ref()) << "build " << build;
    EXPECT_EQ(rig->parts[1], root->child(1)->ref());
    EXPECT_EQ(rig->parts[2], root->child(2)->child(0)->ref());
  }
}

// Values that do not name objects are read once per template and copied into each build: every
// instance gets its own copy, a bad value is still reported on every build, and a reference to
// another template is resolved in the resources the build uses.
TEST_F(TemplateTest, ValuesReadOnceAreCopiedPerInstanceReportedEachTimeAndFollowTheResources) {
  // Only "count" is bad here, so every build should report exactly one error while the other
  // fields still arrive.
  tmp.write("Fx/Puff.json", R"({"name": "Puff"})");
  tmp.write("Once.json", R"({"name": "Once", "components": [{"type": "Probe", "fields": {
    "label": "spark", "offset": [1, 2, 3], "tint": "#FF000080", "kind": 2, "weights": [0.5, 2],
    "switches": [true, false], "spawn": "Fx/Puff", "count": "seven", "speed": 4}}]})");
  std::vector<Probe*> built;
  for (int build = 0; build < 3; ++build) {
    report = {};
    pf::GameObject* root = make("Once");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(report.errors.size(), 1u) << "build " << build;
    EXPECT_NE(report.errors[0].find("Probe.count: expected an integer"), std::string::npos);
    Probe* p = root->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->label, "spark") << "build " << build;
    EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(p->tint, glm::vec4(1, 0, 0, 128.0f / 255.0f), 1e-6f)));
    EXPECT_EQ(p->kind, Kind::C);
    EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 2.0f})) << "build " << build;
    EXPECT_EQ(p->switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(p->count, 1);
    EXPECT_FLOAT_EQ(p->speed, 4.0f);
    EXPECT_EQ(p->spawn.path, "Fx/Puff");
    EXPECT_EQ(p->spawn.resolved, res.loadTemplate("Fx/Puff"));
    // What one instance does with its values is its own.
    p->label = "changed";
    // If builds shared storage, the next one would start with three weights and fail the
    // comparison with {0.5, 2} above.
    p->weights.push_back(9.0f);
    built.push_back(p);
  }
  // Two weights from the template plus the one pushed: the later builds did not overwrite the
  // first instance.
  EXPECT_EQ(built[0]->weights.size(), 3u);

  // The same template built from other resources points into those.
  pf::Resources other{tmp.root()};
  const pf::Template* once = res.loadTemplate("Once");
  ASSERT_NE(once, nullptr);
  pf::InstantiateOptions o = opts();
  // The template itself still comes from res; only the lookup of what it refers to moves to the
  // other resources.
  o.resources = &other;
  Probe* p = pf::instantiate(scene, *once, o).getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  // Rules out both sides of the next comparison being null, which would make it pass for nothing.
  ASSERT_NE(other.loadTemplate("Fx/Puff"), nullptr);
  EXPECT_EQ(p->spawn.resolved, other.loadTemplate("Fx/Puff"));
  EXPECT_NE(p->spawn.resolved, res.loadTemplate("Fx/Puff"));
}

// A nests B and B nests A, so the build must stop by itself: the chain A, B, A is cut at the
// second A, which stays as an empty placeholder.
TEST_F(TemplateTest, SelfNestingStopsWithAnError) {
  tmp.write("A.json", R"({"name": "A", "children": [{"template": "B"}]})");
  tmp.write("B.json", R"({"name": "B", "children": [{"template": "A"}]})");
  pf::GameObject* root = make("A");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("nests itself"), std::string::npos);
  EXPECT_NE(root->find("B/A"), nullptr);  // placeholder where the loop was cut
  EXPECT_EQ(root->find("B/A")->childCount(), 0u);
}

TEST_F(TemplateTest, MissingTemplateGivesNullAndTheReason) {
  EXPECT_EQ(make("Skin/head99"), nullptr);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("head99.json: no such resource"), std::string::npos);
  // The failure comes before any object is made, so the scene holds no leftovers.
  EXPECT_EQ(scene.objectCount(), 0u);
}

// Uses its own registry without the fixture, so the names it lists are exactly those declared
// here.
TEST(TemplateRegistry, ReDeclaringATypeReplacesItAndBaseMembersAreFields) {
  struct Record {
    int length = 0;
  };
  struct Module : pf::Component, Record {};
  pf::ComponentRegistry reg;
  // In C++ both expressions have type int Record::*, because length belongs to the base, so field
  // must accept a base's member pointer for Module. The repeated name replaces the first entry,
  // leaving one field.
  reg.add<Module>("Module").field("length", &Module::length).field("length", &Record::length);
  ASSERT_NE(reg.find("Module"), nullptr);
  EXPECT_EQ(reg.find("Module")->fields.size(), 1u);
  // Declaring the type again starts it afresh: its fields are dropped, but its name is still
  // listed just once.
  reg.add<Module>("Module");
  EXPECT_TRUE(reg.find("Module")->fields.empty());
  EXPECT_EQ(reg.names(), std::vector<std::string>{"Module"});
  EXPECT_FALSE(reg.contains("Other"));
}

}  // namespace
