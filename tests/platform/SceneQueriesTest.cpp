// The scene's fast paths against the slow, obvious ones: the search by tag (kept in an index)
// against a walk over every object, and the world matrices cached for a pass against the
// parent chain computed on demand.
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_access.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every live, active object with the tag, in slot order: what the search must return.
std::vector<pf::GameObject*> walkForTag(const std::vector<pf::GameObject*>& all, const std::string& tag) {
  std::vector<pf::GameObject*> out;
  for (pf::GameObject* o : all)
    if (o && !o->isPendingDestroy() && o->activeInHierarchy() && o->tag == tag) out.push_back(o);
  return out;
}

struct SceneTags : ::testing::Test {
  pf::Scene scene;
  std::vector<pf::GameObject*> bySlot;  // index: slot, null once freed
  std::vector<pf::ObjectRef> refs;      // the same slots' handles, read without the object

  pf::GameObject& make(const std::string& name, pf::GameObject* parent = nullptr) {
    pf::GameObject& g = scene.createObject(name, parent);
    const size_t slot = g.ref().index - 1;
    if (bySlot.size() <= slot) bySlot.resize(slot + 1, nullptr);
    if (refs.size() <= slot) refs.resize(slot + 1);
    bySlot[slot] = &g;
    refs[slot] = g.ref();
    return g;
  }
  void flush() {
    scene.frame(0.0f);
    // A freed object must not be touched: its handle says whether it is gone.
    for (size_t i = 0; i < bySlot.size(); ++i)
      if (bySlot[i] && !scene.isAlive(refs[i])) bySlot[i] = nullptr;
  }
  void expectSameAsWalk(const char* when) {
    for (const char* tag : {"Coin", "Wall", "Enemy", "Untagged", "Missing"})
      EXPECT_EQ(scene.findObjectsWithTag(tag), walkForTag(bySlot, tag)) << when << ", tag " << tag;
  }
};

TEST_F(SceneTags, IndexAnswersAsAWalkThroughRetagsDestroysAndReusedSlots) {
  std::vector<pf::GameObject*> objs;
  for (int i = 0; i < 12; ++i) objs.push_back(&make("o" + std::to_string(i)));
  for (int i = 0; i < 12; ++i) objs[size_t(i)]->tag = (i % 3 == 0) ? "Coin" : (i % 3 == 1) ? "Wall" : "Untagged";
  expectSameAsWalk("tagged");

  objs[3]->tag = "Wall";      // from one tag to another
  objs[4]->tag = "Untagged";  // back to the default
  objs[5]->tag = "Coin";      // from the default
  objs[6]->tag = "Coin";      // the same again: no second entry
  expectSameAsWalk("retagged");

  objs[7]->setActive(false);  // inactive: left out, back once active
  pf::GameObject& child = make("child", objs[0]);
  child.tag = "Enemy";
  objs[0]->setActive(false);  // the child is inactive in the hierarchy
  expectSameAsWalk("deactivated");
  objs[0]->setActive(true);
  expectSameAsWalk("reactivated");

  const uint32_t freedIndex = objs[9]->ref().index;
  scene.destroy(*objs[9]);  // pending: left out at once, freed at the end of the frame
  expectSameAsWalk("pending destroy");
  flush();
  expectSameAsWalk("destroyed");

  // A freed slot is reused by a new object: it must not inherit the old object's tag, and its
  // own tag lands in slot order, not at the end.
  pf::GameObject& reused = make("reused");
  EXPECT_EQ(reused.ref().index, freedIndex);
  expectSameAsWalk("slot reused, untagged");
  reused.tag = "Wall";
  expectSameAsWalk("slot reused, tagged");
  std::vector<pf::GameObject*> walls = scene.findObjectsWithTag("Wall");
  ASSERT_GE(walls.size(), 2u);
  for (size_t i = 1; i < walls.size(); ++i) EXPECT_LT(walls[i - 1]->ref().index, walls[i]->ref().index);
}

TEST_F(SceneTags, DestroyingAParentDropsItsTaggedChildren) {
  pf::GameObject& root = make("root");
  for (int i = 0; i < 3; ++i) make("c" + std::to_string(i), &root).tag = "Enemy";
  ASSERT_EQ(scene.findObjectsWithTag("Enemy").size(), 3u);
  scene.destroy(root);
  flush();
  EXPECT_TRUE(scene.findObjectsWithTag("Enemy").empty());
  make("later").tag = "Enemy";
  EXPECT_EQ(scene.findObjectsWithTag("Enemy").size(), 1u);
}

void expectSameMatrix(const glm::mat4& a, const glm::mat4& b, const std::string& what) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(a[c][r], b[c][r]) << what << " [" << c << "][" << r << "]";
}

TEST(TransformWorldPass, CachedMatricesEqualTheParentChainAndFollowMovesInTheNextPass) {
  pf::Scene scene;
  pf::GameObject& root = scene.createObject("root");
  pf::GameObject& mid = scene.createObject("mid", &root);
  pf::GameObject& leaf = scene.createObject("leaf", &mid);
  pf::GameObject& sibling = scene.createObject("sibling", &mid);
  root.transform().localPosition = {1.5f, -2.0f, 30.25f};
  root.transform().setLocalEulerAngles({0.0f, 37.0f, 0.0f});
  mid.transform().localPosition = {0.0f, 0.5f, 0.0f};
  mid.transform().localScale = {0.8f, 1.3f, 0.8f};
  mid.transform().setLocalEulerAngles({12.0f, -40.0f, 5.0f});
  leaf.transform().localPosition = {-0.3f, 0.7f, 0.1f};
  leaf.transform().localScale = {0.5f, 2.0f, -1.0f};
  leaf.transform().setLocalEulerAngles({-80.0f, 3.0f, 170.0f});
  sibling.transform().localPosition = {0.3f, 0.0f, 0.0f};

  auto check = [&](const std::string& when) {
    const uint32_t pass = pf::Transform::newWorldPass();
    // Leaf first: its parents are filled in on the way, then read back from the cache.
    for (pf::GameObject* g : {&leaf, &sibling, &mid, &root}) {
      expectSameMatrix(g->transform().worldMatrix(pass), g->transform().localToWorld(), when + " " + g->name);
      const glm::vec3 s = g->transform().worldScale(pass), want = g->transform().lossyScale();
      EXPECT_EQ(s, want) << when << " " << g->name;
    }
  };
  check("first pass");
  // Moving a parent shows in every descendant in the next pass.
  root.transform().localPosition.x += 4.0f;
  mid.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
  check("after a move");
  // Re-parenting as well.
  leaf.transform().setParent(&root.transform(), true);
  check("after re-parenting");
}

// Lookups by type remember each concrete type's answer: they must still answer as
// dynamic_cast does for bases, derived types, siblings, a base that is not the first one (the
// pointer moves) and an interface beside Component (a cross-cast), again and again.
struct Walker : pf::Component {};
struct Runner : Walker {};
struct Swimmer : pf::Component {};
struct Named {
  virtual ~Named() = default;
  int label = 7;
};
struct Labelled : Named, Walker {};  // Walker is not at the object's start

TEST(ComponentLookup, AnswersAsDynamicCastForEveryKindOfTypeEachTime) {
  pf::Scene scene;
  pf::GameObject& a = scene.createObject("a");
  Runner& runner = a.addComponent<Runner>();
  pf::GameObject& b = scene.createObject("b");
  Swimmer& swimmer = b.addComponent<Swimmer>();
  Labelled& labelled = b.addComponent<Labelled>();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a.getComponent<Walker>(), &runner);
    EXPECT_EQ(a.getComponent<Runner>(), &runner);
    EXPECT_EQ(a.getComponent<Swimmer>(), nullptr);
    EXPECT_EQ(b.getComponent<Runner>(), nullptr);
    EXPECT_EQ(b.getComponent<Swimmer>(), &swimmer);
    Walker* w = b.getComponent<Walker>();
    EXPECT_EQ(w, static_cast<Walker*>(&labelled));
    EXPECT_EQ(b.getComponent<Labelled>(), &labelled);
    Named* named = b.getComponent<Named>();
    ASSERT_EQ(named, static_cast<Named*>(&labelled));
    EXPECT_EQ(named->label, 7);
    EXPECT_EQ(b.getComponents<pf::Component>().size(), 2u);
  }
}

}  // namespace
