/*
 * Checks the order in which a scene calls its components, and what happens to objects as they are
 * activated, moved and destroyed. A recorder component appends a label per callback to the
 * fixture's log, and the tests compare that log after each step. Waking and enabling happen inside
 * the call that causes them, while start, the ticks and destruction wait for scene.frame(), so
 * tests often clear the log between the two. The hierarchy tests build scenes of their own and
 * read parents, paths, flags and poses directly.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records every lifecycle call with the object's name so order can be asserted.
struct Recorder : pf::Component {
  std::vector<std::string>* log;
  std::string label;
  Recorder(std::vector<std::string>* l, std::string n) : log(l), label(std::move(n)) {}
  uint32_t ticks() const override { return pf::TickUpdate | pf::TickFixedUpdate | pf::TickLateUpdate; }
  void awake() override { log->push_back(label + ".awake"); }
  void onEnable() override { log->push_back(label + ".onEnable"); }
  void start() override { log->push_back(label + ".start"); }
  void fixedUpdate() override { log->push_back(label + ".fixedUpdate"); }
  void update() override { log->push_back(label + ".update"); }
  void lateUpdate() override { log->push_back(label + ".lateUpdate"); }
  void onDisable() override { log->push_back(label + ".onDisable"); }
  void onDestroy() override { log->push_back(label + ".onDestroy"); }
};

struct SceneLifecycle : ::testing::Test {
  pf::Scene scene;
  std::vector<std::string> log;
  // On an active object awake and onEnable run inside addComponent, so the log already holds both
  // entries when this returns.
  Recorder& add(pf::GameObject& g, const std::string& label) { return g.addComponent<Recorder>(&log, label); }
};

TEST_F(SceneLifecycle, FirstFrameOrder) {
  // Equal to the frame's delta, so the frame makes exactly one fixed step.
  scene.time().fixedDeltaTime = 0.02f;
  auto& g = scene.createObject("a");
  add(g, "a");
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.onEnable"}));
  log.clear();
  scene.frame(0.02f);
  // start comes before the first fixedUpdate, not just before the first update.
  EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST_F(SceneLifecycle, FixedStepsFollowTheAccumulator) {
  auto& g = scene.createObject("a");
  add(g, "a");
  scene.frame(0.05f);  // 2 steps of 0.02, 0.01 carried
  scene.frame(0.01f);  // carried 0.01 + 0.01 = one more step
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.fixedUpdate"), 3);
  // A scale of 0 adds nothing to the accumulator, so even a 0.1 s frame makes no fixed step.
  // update still runs once, as it follows frames and not time.
  scene.time().timeScale = 0.0f;
  log.clear();
  scene.frame(0.1f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.fixedUpdate"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.update"), 1);
}

TEST_F(SceneLifecycle, InactiveObjectWakesOnFirstActivation) {
  auto& g = scene.createObject("a");
  // Has to come before add(): on an active object the component would wake at once.
  g.setActive(false);
  add(g, "a");
  EXPECT_TRUE(log.empty());
  scene.frame(0.02f);
  EXPECT_TRUE(log.empty());
  g.setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.onEnable"}));
  g.setActive(false);
  EXPECT_EQ(log.back(), "a.onDisable");
}

TEST_F(SceneLifecycle, InstantiateScopeWakesWholeTreeAfterItIsBuilt) {
  pf::GameObject* root;
  {
    // While the scope is open, new components are held asleep; its end wakes them. That lets a
    // component's awake find the whole tree, whatever order it was built in.
    pf::Scene::InstantiateScope scope(scene);
    root = &scene.createObject("root");
    auto& child = scene.createObject("child", root);
    add(*root, "root");
    add(child, "child");
    EXPECT_TRUE(log.empty());
  }
  // Parents go first, and an object finishes both callbacks before its child begins.
  EXPECT_EQ(log, (std::vector<std::string>{"root.awake", "root.onEnable", "child.awake", "child.onEnable"}));
}

TEST_F(SceneLifecycle, DisabledComponentGetsNoTicksAndStartsWhenEnabled) {
  auto& g = scene.createObject("a");
  auto& r = add(g, "a");
  r.setEnabled(false);
  // Drops the awake and onEnable from add() and whatever disabling logged, so the next check sees
  // only the frame.
  log.clear();
  scene.frame(0.02f);
  EXPECT_TRUE(log.empty());
  r.setEnabled(true);
  scene.frame(0.02f);
  // awake is not repeated, as it ran when the component was added. onEnable comes from setEnabled
  // itself, and start, which never had its turn, from the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a.onEnable", "a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST_F(SceneLifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  auto& parent = scene.createObject("p");
  auto& child = scene.createObject("c", &parent);
  add(parent, "p");
  add(child, "c");
  // Taken as values now, because parent and child must not be touched once the flush has removed
  // them. A ref can still be asked about afterwards.
  const pf::ObjectRef pref = parent.ref(), cref = child.ref();
  scene.frame(0.02f);
  // The first frame gets start out of the way, leaving only the ticks of the frame under test.
  log.clear();

  // A component that destroys the parent in its update: the rest of the frame still runs.
  struct Killer : pf::Component {
    pf::GameObject* target;
    explicit Killer(pf::GameObject* t) : target(t) {}
    uint32_t ticks() const override { return pf::TickUpdate; }
    // This only marks the target, so it is allowed in the middle of a frame that still has
    // callbacks to make on it.
    void update() override { scene().destroy(*target); }
  };
  // The killer sits outside the parent's tree, so the destroy does not take it along.
  scene.createObject("k").addComponent<Killer>(&parent);
  scene.frame(0.02f);
  // Both still got lateUpdate this frame, then disable/destroy, parent before child.
  EXPECT_EQ(log, (std::vector<std::string>{"p.fixedUpdate", "c.fixedUpdate", "p.update", "c.update",
                                           "p.lateUpdate", "c.lateUpdate", "p.onDisable", "p.onDestroy",
                                           "c.onDisable", "c.onDestroy"}));
  EXPECT_FALSE(scene.isAlive(pref));
  // The child was never destroyed by name; it goes with its parent.
  EXPECT_FALSE(scene.isAlive(cref));
}

TEST_F(SceneLifecycle, HandlesGoStaleWhenSlotsAreReused) {
  auto& a = scene.createObject("a");
  auto& comp = add(a, "a");
  pf::Ref<Recorder> weak(&comp);
  const pf::ObjectRef old = a.ref();
  // Called between frames, yet still deferred: the object stays until the end of the next frame.
  scene.destroy(a);
  EXPECT_TRUE(a.isPendingDestroy());
  EXPECT_TRUE(weak.isValid());  // until the flush
  scene.frame(0.02f);
  EXPECT_FALSE(weak.isValid());
  auto& b = scene.createObject("b");
  // The new object takes over the freed slot, so the index alone would make the old ref point at
  // b. The changed generation tells them apart, which is why get(old) gives null.
  EXPECT_EQ(b.ref().index, old.index);
  EXPECT_NE(b.ref().generation, old.generation);
  EXPECT_EQ(scene.get(old), nullptr);
}

TEST_F(SceneLifecycle, DelayedDestroyWaitsScaledTime) {
  auto& a = scene.createObject("a");
  const auto ref = a.ref();
  scene.destroy(a, 0.5f);
  // Set after the destroy call and still counted, so the delay is measured as time passes and not
  // fixed when requested.
  scene.time().timeScale = 0.5f;
  for (int i = 0; i < 59; ++i) scene.frame(1.0f / 60.0f);  // 0.49 s scaled
  EXPECT_TRUE(scene.isAlive(ref));
  // Frame 60 would land on 0.5 s exactly, where rounding could decide either way. The checks
  // therefore sit on both sides of it: 59 frames give about 0.492 s and 61 give about 0.508 s.
  for (int i = 0; i < 2; ++i) scene.frame(1.0f / 60.0f);
  EXPECT_FALSE(scene.isAlive(ref));
}

TEST(SceneHierarchy, ReparentKeepsOrDropsWorldPose) {
  pf::Scene scene;
  auto& a = scene.createObject("a");
  a.transform().localPosition = {10, 0, 0};
  a.transform().setLocalEulerAngles({0, 90, 0});
  auto& b = scene.createObject("b");
  b.transform().localPosition = {0, 0, 5};

  // With true the world pose is kept: b stays at (0,0,5) and its local pose is recomputed against
  // a's offset and turn.
  b.transform().setParent(&a.transform(), true);
  EXPECT_NEAR(glm::distance(b.transform().position(), glm::vec3(0, 0, 5)), 0.0f, 1e-4f);
  EXPECT_EQ(a.childCount(), 1u);
  EXPECT_EQ(a.child(0), &b);

  auto& c = scene.createObject("c");
  c.transform().localPosition = {0, 0, 5};
  c.transform().setParent(&a.transform(), false);
  // Local pose kept: (0,0,5) under a yaw of 90 degrees lands at x = 10 + 5.
  EXPECT_NEAR(glm::distance(c.transform().position(), glm::vec3(15, 0, 0)), 0.0f, 1e-4f);
  // b became child 0 above, and a new child is appended after it.
  EXPECT_EQ(c.transform().siblingIndex(), 1u);
}

TEST(SceneHierarchy, ReparentOutOfAParentBeforeDestroyUpdatesCountAtOnce) {
  pf::Scene scene;
  auto& crowd = scene.createObject("crowd");
  auto& m1 = scene.createObject("m1", &crowd);
  scene.createObject("m2", &crowd);
  // The detach takes m1 out of crowd's list at once, so the count is already right while m1 is
  // only marked for destruction.
  m1.transform().setParent(nullptr);
  scene.destroy(m1);
  EXPECT_EQ(crowd.childCount(), 1u);  // before the flush
  EXPECT_EQ(crowd.child(0)->name, "m2");
}

TEST(SceneHierarchy, ActiveInHierarchyAndFindByPath) {
  pf::Scene scene;
  auto& root = scene.createObject("root");
  auto& body = scene.createObject("Body", &root);
  auto& head = scene.createObject("Head", &body);
  // The path starts below the object it is called on, so root's own name is not part of it.
  EXPECT_EQ(root.find("Body/Head"), &head);
  EXPECT_EQ(root.find("Body/Nope"), nullptr);
  body.setActive(false);
  // Switching a parent off leaves the child's own flag alone, so switching it back on restores the
  // child without a call on it.
  EXPECT_TRUE(head.activeSelf());
  EXPECT_FALSE(head.activeInHierarchy());
  body.setActive(true);
  EXPECT_TRUE(head.activeInHierarchy());
}

// activeInHierarchy is kept as a flag: after every kind of change it must match the walk up the
// parents, and callbacks during a (de)activation must already see the whole subtree's new state.
TEST(SceneHierarchy, ActiveInHierarchyFollowsEveryChange) {
  pf::Scene scene;
  auto& root = scene.createObject("root");
  auto& mid = scene.createObject("mid", &root);
  auto& leaf = scene.createObject("leaf", &mid);
  auto& other = scene.createObject("other");
  // The reference answer, worked out afresh from each object's own flag, with no use of the stored
  // one.
  auto walked = [](const pf::GameObject& g) {
    for (const pf::Transform* t = &g.transform(); t; t = t->parent())
      if (!t->gameObject().activeSelf()) return false;
    return true;
  };
  std::vector<pf::GameObject*> all{&root, &mid, &leaf, &other};
  // Each step starts from the state the one before left, so their order matters. For example, leaf
  // turns active on moving from the inactive mid to other, turns inactive with other, stays so
  // back under mid, which is still off, and turns active again with mid. The object made under it
  // has to follow each time.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"mid off", [&] { mid.setActive(false); }},
      {"leaf made under inactive mid", [&] { all.push_back(&scene.createObject("late", &leaf)); }},
      {"leaf out to other", [&] { leaf.transform().setParent(&other.transform(), false); }},
      {"other off", [&] { other.setActive(false); }},
      {"leaf back under mid", [&] { leaf.transform().setParent(&mid.transform()); }},
      {"mid on", [&] { mid.setActive(true); }},
      {"root off", [&] { root.setActive(false); }},
      {"leaf to top", [&] { leaf.transform().setParent(nullptr); }},
      {"root on", [&] { root.setActive(true); }},
  };
  for (auto& [what, step] : steps) {
    step();
    // Checks each object after each step, not just the one that changed, so a flag wrongly altered
    // elsewhere shows too.
    for (pf::GameObject* g : all) EXPECT_EQ(g->activeInHierarchy(), walked(*g)) << what << ": " << g->name;
  }

  struct SeesChild : pf::Component {
    explicit SeesChild(pf::GameObject& c) : child(&c) {}
    pf::GameObject* child;
    std::vector<bool> seen;
    // Reads the flag of an object further down from inside the callback, which shows whether the
    // subtree was updated before callbacks began.
    void onEnable() override { seen.push_back(child->activeInHierarchy()); }
    void onDisable() override { seen.push_back(child->activeInHierarchy()); }
  };
  auto& top = scene.createObject("top");
  // kid sits two levels below top, so updating only direct children would not be enough.
  auto& kid = scene.createObject("kid", &scene.createObject("between", &top));
  auto& probe = top.addComponent<SeesChild>(kid);
  top.setActive(false);
  top.setActive(true);
  EXPECT_EQ(probe.seen, (std::vector<bool>{true, false, true}));  // add, off, on
}

TEST(SceneHierarchy, ComponentLookupOnSelfParentsAndChildren) {
  struct Marker : pf::Component {
    int id;
    explicit Marker(int i) : id(i) {}
  };
  pf::Scene scene;
  auto& root = scene.createObject("root");
  auto& mid = scene.createObject("mid", &root);
  auto& leaf = scene.createObject("leaf", &mid);
  root.addComponent<Marker>(1);
  leaf.addComponent<Marker>(3);
  // The search upwards starts at the object itself: leaf finds its own 3, while mid has no marker
  // and goes on to root's 1.
  EXPECT_EQ(leaf.getComponentInParent<Marker>()->id, 3);
  EXPECT_EQ(mid.getComponentInParent<Marker>()->id, 1);
  EXPECT_EQ(mid.getComponentInChildren<Marker>()->id, 3);
  EXPECT_EQ(root.getComponentsInChildren<Marker>().size(), 2u);
  leaf.setActive(false);
  // Searching downwards skips inactive objects unless true is passed.
  EXPECT_EQ(mid.getComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(mid.getComponentInChildren<Marker>(true)->id, 3);
}

TEST(SceneHierarchy, EulerRoundTrip) {
  const glm::vec3 cases[] = {{10, 0, 0}, {0, 90, 0}, {26, 180, 0}, {350, 45, 10}, {0, 0, 0}};
  for (const glm::vec3& d : cases) {
    const glm::vec3 back = pf::Transform::toEulerDegrees(pf::Transform::fromEulerDegrees(d));
    const glm::quat q1 = pf::Transform::fromEulerDegrees(d), q2 = pf::Transform::fromEulerDegrees(back);
    // Compares rotations and not angles, since different angles can describe the same turn, such
    // as 350 and -10 degrees. The absolute value is needed because q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f) << d.x << "," << d.y << "," << d.z;
  }
}

}  // namespace
