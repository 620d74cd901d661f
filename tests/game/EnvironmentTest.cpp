// The scenery pool on the real template: two pieces per 25 units on surface variant 1, one
// facing forward and one turned, none on variant 0; rebuilds reuse the pool.
#include "game/EnviromentController.h"
#include "game/content/ContentComponents.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/Instantiate.h"
#include "progression/PlayerPrefsUtil.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Environment : ::testing::Test {
  // Declared before the scene, so it is destroyed after it.
  pf::MemoryStore store;
  pf::Scene scene;
  EnviromentController* env = nullptr;

  static void SetUpTestSuite() { registerContentComponents(); }
  void SetUp() override {
    // The store is installed before the template is instantiated, so code run during creation
    // already finds it. TearDown clears the global pointer before this object's store goes away.
    pf::setStore(&store);
    pf::GameObject* root = pf::instantiate(scene, "Environment/EnviromentController");
    ASSERT_NE(root, nullptr);
    env = root->getComponent<EnviromentController>();
    ASSERT_NE(env, nullptr);
  }
  void TearDown() override { pf::setStore(nullptr); }

  struct Shown {
    std::vector<float> forwardZ, turnedZ;
  };
  // Sorts the visible pieces in use by the way they face: each rotation is applied to +Z, and the
  // sign of the resulting z picks the list.
  Shown shown() const {
    Shown s;
    for (pf::ObjectRef r : env->use) {
      pf::GameObject* p = scene.get(r);
      if (!p || !p->activeInHierarchy()) continue;
      const glm::vec3 fwd = p->transform().rotation() * glm::vec3(0, 0, 1);
      (fwd.z > 0.5f ? s.forwardZ : s.turnedZ).push_back(p->transform().position().z);
      EXPECT_NEAR(std::fabs(fwd.z), 1.0f, 1e-4f) << "facing forward or turned round, nothing between";
    }
    // Pool order carries no meaning; once sorted, entry k can be compared with 25 * k.
    std::sort(s.forwardZ.begin(), s.forwardZ.end());
    std::sort(s.turnedZ.begin(), s.turnedZ.end());
    return s;
  }
  // Counts the free list as well, so a piece handed back to the pool but left visible is noticed.
  int activePieces() const {
    int n = 0;
    for (pf::ObjectRef r : env->free) n += scene.get(r)->activeInHierarchy() ? 1 : 0;
    for (pf::ObjectRef r : env->use) n += scene.get(r)->activeInHierarchy() ? 1 : 0;
    return n;
  }
};

TEST_F(Environment, VariantOneLinesBothSidesTwoPiecesPer25Units) {
  // The longest track below needs 13 pieces on each side, 26 in all.
  ASSERT_GE(env->free.size(), 2u * 13u);
  PlayerPrefsUtil::RunningPathType(1);
  struct Case {
    float mapLength;
    int perSide;
  };
  // The count per side is the length over 25, rounded up: 310 / 25 = 12.4 gives 13, with the last
  // piece at 300. All cases use one pool, so going from 310 to 25 must hide 12 pieces per side.
  for (const Case& c : {Case{300.0f, 12}, Case{310.0f, 13}, Case{25.0f, 1}, Case{0.0f, 0}}) {
    SCOPED_TRACE(c.mapLength);
    env->DisplayEnvironment(c.mapLength);
    const Shown s = shown();
    ASSERT_EQ(s.forwardZ.size(), static_cast<size_t>(c.perSide));
    ASSERT_EQ(s.turnedZ.size(), static_cast<size_t>(c.perSide));
    for (int k = 0; k < c.perSide; ++k) {
      EXPECT_FLOAT_EQ(s.forwardZ[k], 25.0f * k);
      EXPECT_FLOAT_EQ(s.turnedZ[k], 25.0f * k);
    }
    EXPECT_EQ(activePieces(), 2 * c.perSide) << "the rest of the pool stays hidden";
  }
}

TEST_F(Environment, VariantZeroShowsNoPieceAndItsOwnBackdrop) {
  PlayerPrefsUtil::RunningPathType(1);
  env->DisplayEnvironment(300.0f);
  // Taken after the first build, so later builds are measured against a pool already in use.
  const size_t objects = scene.objectCount();
  PlayerPrefsUtil::RunningPathType(0);
  env->DisplayEnvironment(300.0f);
  EXPECT_EQ(activePieces(), 0) << "the previous track's pieces are gone too";
  EXPECT_TRUE(env->use.empty());
  ASSERT_EQ(env->enviromentType.size(), 2u);
  EXPECT_TRUE(scene.get(env->enviromentType[0])->activeSelf());
  EXPECT_FALSE(scene.get(env->enviromentType[1])->activeSelf());
  PlayerPrefsUtil::RunningPathType(1);
  // 280 / 25 = 11.2 rounds up to 12 per side, the same demand as the 300 track.
  env->DisplayEnvironment(280.0f);
  EXPECT_TRUE(scene.get(env->enviromentType[1])->activeSelf());
  EXPECT_EQ(scene.objectCount(), objects) << "rebuilding creates no scenery objects";
}

}  // namespace
