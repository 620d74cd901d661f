// Gathering the scene's renderers into batches, without any GL: what the renderer draws and
// how many draw calls it will cost.
#include "platform/render/FrontToBack.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderList.h"
#include "platform/scene/Scene.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Puts each renderer on an object of its own, so a test can hide, disable, move or destroy one
// without touching the rest. Flags not passed here keep their defaults and are set through the
// returned reference, which tests go on using after adding more objects.
pf::MeshRenderer& addRenderer(pf::Scene& scene, pf::MeshKind kind, pf::Material* mat, glm::vec3 at = {0, 0, 0}) {
  pf::GameObject& obj = scene.createObject("R");
  obj.transform().localPosition = at;
  auto& r = obj.addComponent<pf::MeshRenderer>();
  r.mesh = kind;
  r.material = mat;
  return r;
}

// Stands behind and above the origin, tilted down along +z. The last value is width over height:
// 0.5625 is 9:16 portrait.
const pf::CameraView kCamera = pf::CameraView::perspective({0, 10, -16}, 25, 0, 60, 0.5625f);

// gtest builds a new fixture for each test, so materials, objects and counts from one test never
// reach the next.
class RenderListTest : public ::testing::Test {
protected:
  pf::Scene scene;
  pf::MaterialLibrary lib;
  pf::RenderList list;
};

TEST_F(RenderListTest, OneBatchPerMeshAndMaterialWhateverTheCount) {
  pf::Material& jelly = lib.get("Jelly");
  pf::Material& road = lib.get("Road");
  for (int i = 0; i < 1000; ++i) addRenderer(scene, pf::MeshKind::Capsule, &jelly, {i % 10 * 0.5f, 0, i / 10 * 0.5f});
  for (int i = 0; i < 10; ++i) addRenderer(scene, pf::MeshKind::Box, &road, {0, 0, i * 10.0f});
  addRenderer(scene, pf::MeshKind::Box, &jelly);
  list.build(scene, kCamera);
  // The capsules come in one batch per level of detail at most (the grid runs from near the
  // camera to far from it); the boxes in one per material.
  size_t capsules = 0, capsuleBatches = 0, boxBatches = 0;
  for (auto* b : list.batches()) {
    if (b->mesh == pf::MeshKind::Capsule) {
      capsules += b->instances.size();
      ++capsuleBatches;
    } else {
      ++boxBatches;
    }
  }
  EXPECT_EQ(capsules, 1000u);
  EXPECT_LE(capsuleBatches, static_cast<size_t>(pf::kMeshLodCount));
  EXPECT_EQ(boxBatches, 2u);
  EXPECT_EQ(list.instanceCount(), 1011u);
}

// Round meshes small on screen are drawn coarser; what is large, and every flat-faced kind, keeps
// the full mesh. The same renderer moved away takes a coarser batch and moved back the full one.
TEST_F(RenderListTest, RoundMeshesFarAwayTakeCoarserLevelsOfDetail) {
  pf::Material& m = lib.get("M");
  auto lodOf = [&](pf::MeshKind kind) {
    for (auto* b : list.batches())
      if (b->mesh == kind) return static_cast<int>(b->lod);
    return -1;
  };
  auto& ball = addRenderer(scene, pf::MeshKind::Sphere, &m, {0, 0, 0});
  auto& box = addRenderer(scene, pf::MeshKind::Box, &m, {0, 0, 0});
  int last = -1;
  for (float z : {-10.0f, 10.0f, 40.0f, 90.0f}) {
    ball.transform().localPosition.z = z;
    box.transform().localPosition.z = z;
    list.build(scene, kCamera);
    const int lod = lodOf(pf::MeshKind::Sphere);
    SCOPED_TRACE(z);
    ASSERT_GE(lod, 0);
    EXPECT_GE(lod, last);  // never finer further off
    last = lod;
    EXPECT_EQ(lodOf(pf::MeshKind::Box), 0);
  }
  EXPECT_GE(last, 2);
  ball.size = glm::vec3(0.2f);  // a small part that far off: the coarsest level
  list.build(scene, kCamera);
  EXPECT_EQ(lodOf(pf::MeshKind::Sphere), pf::kMeshLodCount - 1);
  ball.size = glm::vec3(1.0f);
  ball.transform().localPosition.z = -10.0f;
  list.build(scene, kCamera);
  EXPECT_EQ(lodOf(pf::MeshKind::Sphere), 0);
  // A big sphere far off is still large on screen.
  ball.size = glm::vec3(20.0f);
  ball.transform().localPosition.z = 90.0f;
  list.build(scene, kCamera);
  EXPECT_EQ(lodOf(pf::MeshKind::Sphere), 0);
}

// Within the near range the level is the girth's on screen alone; past it the same part takes
// a coarser level sooner, while what is big on screen keeps the full mesh.
TEST(RenderListLod, ThresholdsGrowWithDistancePastTheNearRange) {
  struct Case {
    float girth, distance;
    int lod;
  };
  const Case cases[] = {
      {0.25f, 10.0f, 0}, {0.25f, 30.0f, 1}, {0.25f, 39.0f, 2},  // near: by girth on screen
      {0.25f, 60.0f, 3},  // 2 by girth alone
      {1.0f, 80.0f, 2},   // 1 by girth alone
      {3.0f, 60.0f, 0},   // big on screen
  };
  ASSERT_LT(39.0f, pf::RenderList::kNearRange);
  for (const Case& c : cases)
    EXPECT_EQ(pf::RenderList::lodFor(c.girth, c.distance, kCamera.projection), c.lod)
        << "girth " << c.girth << " at " << c.distance;
}

// Past the nearest kFullDetailParts round parts on screen, each is drawn one level coarser than
// its girth gives (never past the coarsest); with no more than that many, nothing moves.
TEST_F(RenderListTest, RoundPartsBeyondTheNearestFullDetailOnesAreDrawnCoarser) {
  struct Case {
    size_t nearParts, farParts;
    float farSize;
    int farLod;  // of the far parts
  };
  const size_t full = pf::RenderList::kFullDetailParts;
  const Case cases[] = {
      {full - 10, 10, 4.0f, 0},  // as many as are kept: every level stays
      {full, 40, 4.0f, 1},       // the far ones one level down
      {full, 40, 0.05f, pf::kMeshLodCount - 1},  // already the coarsest
  };
  pf::Material& m = lib.get("M");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nearParts) + " near, " + std::to_string(c.farParts) + " far");
    pf::Scene one;
    auto add = [&](pf::MeshKind kind, glm::vec3 at, float size) {
      pf::GameObject& obj = one.createObject("Part");
      obj.transform().localPosition = at;
      auto& r = obj.addComponent<pf::MeshRenderer>();
      r.mesh = kind;
      r.material = &m;
      r.size = glm::vec3(size);
    };
    for (size_t i = 0; i < c.nearParts; ++i) add(pf::MeshKind::Sphere, {0, 0, 0}, 4.0f);
    for (size_t i = 0; i < c.farParts; ++i) add(pf::MeshKind::Sphere, {0, 0, 20}, c.farSize);
    for (int i = 0; i < 30; ++i) add(pf::MeshKind::Box, {0, 0, -5}, 1.0f);  // not round: never counted
    list.build(one, kCamera);
    size_t spheresAt[pf::kMeshLodCount] = {}, boxes = 0;
    for (const pf::RenderBatch* b : list.batches()) {
      if (b->mesh == pf::MeshKind::Sphere) spheresAt[b->lod] += b->instances.size();
      if (b->mesh == pf::MeshKind::Box) boxes += b->instances.size();
    }
    EXPECT_EQ(spheresAt[0], c.nearParts + (c.farLod == 0 ? c.farParts : 0));
    if (c.farLod != 0) {
      EXPECT_EQ(spheresAt[c.farLod], c.farParts);
    }
    EXPECT_EQ(boxes, 30u);
    const float nearDistance = glm::length(kCamera.position);
    if (c.nearParts + c.farParts > full) {
      EXPECT_FLOAT_EQ(list.fullDetailRange(), nearDistance);
    } else {
      EXPECT_TRUE(std::isinf(list.fullDetailRange()));
    }
  }
}

// The characters' round parts go first, the batch with the nearest instance first and each
// batch nearest first; flat-faced batches keep their order after them; blended ones are not
// in the opaque order at all.
TEST_F(RenderListTest, OpaqueRoundPartsAreOrderedNearestFirst) {
  pf::Material& road = lib.get("Road");
  pf::Material& wall = lib.get("Wall");
  pf::Material& skin = lib.get("Skin");
  addRenderer(scene, pf::MeshKind::Box, &road, {0, 0, 5});
  for (float z : {30.0f, 4.0f, 18.0f}) addRenderer(scene, pf::MeshKind::Sphere, &skin, {0, 0, z}).size = glm::vec3(4);
  addRenderer(scene, pf::MeshKind::Box, &wall, {0, 0, 1});
  for (float z : {12.0f, 2.0f}) addRenderer(scene, pf::MeshKind::Capsule, &skin, {0, 0, z});
  addRenderer(scene, pf::MeshKind::Sphere, &skin, {0, 0, 1}).setColor({1, 1, 1, 0.5f});
  list.build(scene, kCamera);
  pf::FrontToBack order;
  order.order(list.batches(), kCamera.position);
  const auto& draws = order.draws();
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0].batch->mesh, pf::MeshKind::Capsule);
  EXPECT_EQ(draws[1].batch->mesh, pf::MeshKind::Sphere);
  EXPECT_EQ(draws[2].batch->material, &road);
  EXPECT_EQ(draws[3].batch->material, &wall);
  for (int k = 0; k < 2; ++k) {
    const pf::FrontToBack::Draw& d = draws[k];
    SCOPED_TRACE(pf::meshKindName(d.batch->mesh));
    float last = 0.0f;
    for (size_t i = 0; i < d.batch->instances.size(); ++i) {
      const float at = glm::length(glm::vec3(d.instances[i].model[3]) - kCamera.position);
      EXPECT_GE(at, last);
      last = at;
    }
  }
  EXPECT_EQ(draws[1].batch->instances.size(), 3u);
}

// Five boxes each drop out for a different reason, and a lone sphere remains. Its different mesh
// proves that the survivor is the right one, which a count of 1 alone would not.
TEST_F(RenderListTest, OnlyVisibleActiveEnabledRenderersAreDrawn) {
  pf::Material& m = lib.get("M");
  auto& hidden = addRenderer(scene, pf::MeshKind::Box, &m);
  hidden.visible = false;
  auto& disabled = addRenderer(scene, pf::MeshKind::Box, &m);
  disabled.setEnabled(false);
  auto& inactive = addRenderer(scene, pf::MeshKind::Box, &m);
  inactive.gameObject().setActive(false);
  pf::GameObject& parent = scene.createObject("Parent");
  auto& child = addRenderer(scene, pf::MeshKind::Box, &m);
  // The child itself stays active; only its parent is switched off, so the state has to be taken
  // from the whole chain of parents.
  child.transform().setParent(&parent.transform());
  parent.setActive(false);
  auto& destroyed = addRenderer(scene, pf::MeshKind::Box, &m);
  scene.destroy(destroyed.gameObject());
  addRenderer(scene, pf::MeshKind::Sphere, &m);
  scene.frame(1.0f / 60.0f);  // flushes the destroy

  list.build(scene, kCamera);
  ASSERT_EQ(list.instanceCount(), 1u);
  EXPECT_EQ(list.batches()[0]->mesh, pf::MeshKind::Sphere);

  // Turning things back on brings them back.
  parent.setActive(true);
  disabled.setEnabled(true);
  list.build(scene, kCamera);
  // The sphere, the re-enabled box and the child of the reactivated parent. The hidden and
  // inactive boxes were not turned back on, and the destroyed one is gone.
  EXPECT_EQ(list.instanceCount(), 3u);
}

TEST_F(RenderListTest, RecolouringTheSharedMaterialRecoloursEveryUserButOverrides) {
  pf::Material& jelly = lib.get("Jelly");
  jelly.color = {1, 0, 0, 1};
  addRenderer(scene, pf::MeshKind::Capsule, &jelly);
  auto& own = addRenderer(scene, pf::MeshKind::Capsule, &jelly);
  own.setColor({0, 1, 0, 1});
  pf::Material palette;
  palette.color = {0, 0, 1, 1};
  // Runs after setColor on purpose: the override must survive a later change of the shared
  // material.
  jelly.copyPropertiesFrom(palette);  // what a theme does before each attempt
  EXPECT_EQ(jelly.name, "Jelly");

  list.build(scene, kCamera);
  // Colour travels with the instance, so an override doesn't cost another batch.
  ASSERT_EQ(list.batches().size(), 1u);
  const auto& inst = list.batches()[0]->instances;
  ASSERT_EQ(inst.size(), 2u);
  int blue = 0, green = 0;
  for (auto& i : inst) {
    blue += i.color == glm::vec4(0, 0, 1, 1);
    green += i.color == glm::vec4(0, 1, 0, 1);
  }
  EXPECT_EQ(blue, 1);
  EXPECT_EQ(green, 1);
}

TEST_F(RenderListTest, TranslucentInstancesGoToABlendedBatchDrawnLast) {
  pf::Material& m = lib.get("M");
  // Added before the opaque box, so plain insertion order would put its batch first and fail the
  // test. Mesh and material are the same for both; only the alpha of 0.5 separates them.
  auto& ghost = addRenderer(scene, pf::MeshKind::Box, &m);
  ghost.setColor({1, 1, 1, 0.5f});
  addRenderer(scene, pf::MeshKind::Box, &m);
  list.build(scene, kCamera);
  ASSERT_EQ(list.batches().size(), 2u);
  EXPECT_FALSE(list.batches()[0]->blended);
  EXPECT_TRUE(list.batches()[1]->blended);
}

TEST_F(RenderListTest, ShadowBlobsLieOnTheGroundAndFadeWithHeight) {
  pf::Material& m = lib.get("M");
  auto& standing = addRenderer(scene, pf::MeshKind::Capsule, &m, {1, 0, 2});
  standing.castShadow = true;
  standing.shadowRadius = 0.5f;
  auto& jumping = addRenderer(scene, pf::MeshKind::Capsule, &m, {-1, 2, 2});
  jumping.castShadow = true;
  jumping.shadowRadius = 0.5f;
  auto& high = addRenderer(scene, pf::MeshKind::Capsule, &m, {0, 10, 2});
  high.castShadow = true;
  addRenderer(scene, pf::MeshKind::Box, &m);  // casts none

  list.build(scene, kCamera);
  // Standing and jumping only: at height 10 the blob has faded out altogether and is left out of
  // the list.
  ASSERT_EQ(list.shadows().size(), 2u);
  for (const pf::ShadowBlob& b : list.shadows()) EXPECT_FLOAT_EQ(b.position.y, 0.0f);
  // Tells the blobs apart by the sign of x (standing at 1, jumping at -1), so their order in the
  // list doesn't matter.
  const pf::ShadowBlob& a = list.shadows()[0].position.x > 0 ? list.shadows()[0] : list.shadows()[1];
  const pf::ShadowBlob& j = list.shadows()[0].position.x > 0 ? list.shadows()[1] : list.shadows()[0];
  EXPECT_FLOAT_EQ(a.alpha, 1.0f);
  EXPECT_FLOAT_EQ(a.radius, 0.5f);
  EXPECT_LT(j.alpha, a.alpha);
  EXPECT_LT(j.radius, a.radius);
}

// A character's shadow renderer draws its blob only, never its (square) mesh.
TEST_F(RenderListTest, ShadowOnlyRenderersDrawABlobAndNoMesh) {
  pf::Material& m = lib.get("M");
  auto& shadow = addRenderer(scene, pf::MeshKind::Plane, &m, {1, 0, 2});
  // castShadow is left at its default, so this flag alone has to produce the blob.
  shadow.shadowOnly = true;
  shadow.shadowRadius = 0.45f;
  list.build(scene, kCamera);
  EXPECT_EQ(list.instanceCount(), 0u);
  ASSERT_EQ(list.shadows().size(), 1u);
  EXPECT_FLOAT_EQ(list.shadows()[0].radius, 0.45f);
}

TEST_F(RenderListTest, RenderersBeyondTheFogAreSkipped) {
  pf::Material& m = lib.get("M");
  // About 116 units from the camera (116 along z, 10 down), inside the fog's end; the next box is
  // about 516 away.
  addRenderer(scene, pf::MeshKind::Box, &m, {0, 0, 100});
  addRenderer(scene, pf::MeshKind::Box, &m, {0, 0, 500});
  list.build(scene, kCamera);  // default fog ends 140 units from the camera
  EXPECT_EQ(list.instanceCount(), 1u);
  EXPECT_EQ(list.culledCount(), 1u);
}

// What is wholly off screen is not drawn; what reaches into the view is, wherever its centre.
TEST_F(RenderListTest, RenderersAndBlobsOffScreenAreSkipped) {
  struct Case {
    const char* what;
    pf::MeshKind mesh;
    glm::vec3 at, size;
    bool drawn;
  };
  const Case cases[] = {
      {"ahead", pf::MeshKind::Box, {0, 0, 10}, glm::vec3(1), true},
      {"behind the camera", pf::MeshKind::Box, {0, 10, -30}, glm::vec3(1), false},
      {"far to the left", pf::MeshKind::Box, {-60, 0, 10}, glm::vec3(1), false},
      {"far to the right", pf::MeshKind::Sphere, {60, 0, 10}, glm::vec3(1), false},
      {"high above the view", pf::MeshKind::Box, {0, 80, 10}, glm::vec3(1), false},
      {"centre just past the left edge", pf::MeshKind::Box, {-9.4f, 0, 10}, glm::vec3(1), true},
      {"centre off screen, wide enough to show", pf::MeshKind::Box, {-14, 0, 10}, {16, 1, 1}, true},
      // A capsule is twice as tall as wide: its top reaches into the view from below the bottom edge.
      {"tall capsule rising from below", pf::MeshKind::Capsule, {0, 0, -12}, {1, 10, 1}, true},
  };
  pf::Material& m = lib.get("M");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pf::Scene one;
    pf::GameObject& obj = one.createObject("R");
    obj.transform().localPosition = c.at;
    auto& r = obj.addComponent<pf::MeshRenderer>();
    r.mesh = c.mesh;
    r.material = &m;
    r.size = c.size;
    list.build(one, kCamera);
    EXPECT_EQ(list.instanceCount(), c.drawn ? 1u : 0u);
    EXPECT_EQ(list.offScreenCount(), c.drawn ? 0u : 1u);
  }
  // A blob follows its own spot on the ground, not its caster's.
  for (const Case& c : {cases[0], cases[2]}) {
    SCOPED_TRACE(c.what);
    pf::Scene one;
    pf::GameObject& obj = one.createObject("Shadow");
    obj.transform().localPosition = {c.at.x, 0, c.at.z};
    auto& r = obj.addComponent<pf::MeshRenderer>();
    r.mesh = pf::MeshKind::Plane;
    r.shadowOnly = true;
    r.shadowRadius = 0.5f;
    list.build(one, kCamera);
    EXPECT_EQ(list.shadows().size(), c.drawn ? 1u : 0u);
  }
}

TEST(MeshRendererTest, SizeIsTheBoundingBoxOfThePrimitive) {
  pf::Scene scene;
  pf::GameObject& obj = scene.createObject("Ally");
  obj.transform().localPosition = {2, 0, 3};
  obj.transform().localScale = glm::vec3(2.0f);
  auto& r = obj.addComponent<pf::MeshRenderer>();
  r.mesh = pf::MeshKind::Capsule;
  r.size = {0.5f, 1.0f, 0.5f};
  // Half the height, which puts the capsule's feet at the object's origin. The object's scale
  // applies to it too: the top is (1 * 0.5 + 0.5) * 2 = 2, the bottom (-0.5 + 0.5) * 2 = 0.
  r.offset = {0, 0.5f, 0};
  const glm::mat4 m = r.modelMatrix();
  // The capsule mesh is 1 x 2 x 1; scaled to 0.5 x 1 x 0.5, then doubled by the object.
  const glm::vec4 top = m * glm::vec4(0, 1, 0, 1);
  const glm::vec4 bottom = m * glm::vec4(0, -1, 0, 1);
  const glm::vec4 side = m * glm::vec4(0.5f, 0, 0, 1);
  EXPECT_NEAR(top.y, 2.0f, 1e-5f);
  EXPECT_NEAR(bottom.y, 0.0f, 1e-5f);
  EXPECT_NEAR(side.x - 2.0f, 0.5f, 1e-5f);
  EXPECT_NEAR(top.z, 3.0f, 1e-5f);

  pf::MeshKind kind;
  EXPECT_TRUE(pf::parseMeshKind("Cylinder", kind));
  EXPECT_EQ(kind, pf::MeshKind::Cylinder);
  EXPECT_FALSE(pf::parseMeshKind("cylinder", kind));
}

// The render list's matrices (from the pass cache, the placement done four lanes at a time) must
// be the plain glm products to the bit, or pictures would shift between builds.
TEST(MeshRendererTest, PassMatricesAreGlmsProductsToTheBit) {
  struct Case {
    pf::MeshKind mesh;
    glm::vec3 size, offset;
  };
  const Case cases[] = {
      {pf::MeshKind::Capsule, {0.5f, 1.0f, 0.5f}, {0.0f, 0.5f, 0.0f}},
      {pf::MeshKind::Plane, {3.0f, 0.0f, 7.0f}, {0.1f, -0.3f, 2.7f}},
      {pf::MeshKind::Quad, {1.3f, 0.7f, 0.0f}, {-1.1f, 0.2f, 0.0f}},
      {pf::MeshKind::Sphere, {0.37f, 0.37f, 0.37f}, {0.013f, 1.7f, -0.9f}},
  };
  pf::Scene scene;
  pf::GameObject& root = scene.createObject("root");
  root.transform().localPosition = {12.3f, -0.7f, 140.1f};
  root.transform().setLocalEulerAngles({3.0f, 37.0f, -11.0f});
  root.transform().localScale = {1.3f, 0.9f, 1.1f};
  pf::GameObject& arm = scene.createObject("arm", &root);
  arm.transform().localPosition = {0.31f, 1.17f, -0.05f};
  arm.transform().setLocalEulerAngles({-47.0f, 5.0f, 71.0f});
  for (const Case& c : cases) {
    auto& r = arm.addComponent<pf::MeshRenderer>();
    r.mesh = c.mesh;
    r.size = c.size;
    r.offset = c.offset;
    glm::vec3 stretch = c.size / pf::MeshRenderer::naturalExtent(c.mesh);
    if (c.mesh == pf::MeshKind::Plane) stretch.y = 1.0f;
    if (c.mesh == pf::MeshKind::Quad) stretch.z = 1.0f;
    const glm::mat4 want = glm::scale(glm::translate(arm.transform().localToWorld(), c.offset), stretch);
    const glm::mat4 got = r.modelMatrix(pf::Transform::newWorldPass());
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row)
        EXPECT_EQ(got[col][row], want[col][row]) << pf::meshKindName(c.mesh) << " [" << col << "][" << row << "]";
    const glm::mat4 plain = r.modelMatrix();
    EXPECT_EQ(0, std::memcmp(&plain, &want, sizeof want)) << pf::meshKindName(c.mesh);
  }
}

TEST(MaterialLibraryTest, NamesGiveOneSharedMaterial) {
  pf::MaterialLibrary lib;
  pf::Material& a = lib.get("Jelly");
  a.color = {0.1f, 0.2f, 0.3f, 1};
  EXPECT_EQ(&lib.get("Jelly"), &a);
  EXPECT_EQ(lib.find("Jelly"), &a);
  // find, unlike get, doesn't create a missing material; the final size of 2 confirms it.
  EXPECT_EQ(lib.find("Nope"), nullptr);
  pf::Material enemy;
  enemy.name = "Enemy";
  enemy.color = {1, 0, 0, 1};
  pf::Material& b = lib.define(enemy);
  EXPECT_EQ(b.color, glm::vec4(1, 0, 0, 1));
  pf::Material green;
  green.name = "Jelly";
  green.color = {0, 1, 0, 1};
  lib.define(green);
  EXPECT_EQ(&lib.get("Jelly"), &a);  // redefining keeps the address renderers hold
  EXPECT_EQ(a.color, glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(lib.size(), 2u);
}

// Every triangle of every primitive faces the way its vertex normals point (outwards), which
// back-face culling relies on; every primitive fits its natural extent.
TEST(PrimitivesTest, TrianglesFaceOutwardsAndFitTheirExtent) {
  for (int k = 0; k < pf::kMeshKindCount; ++k)
    for (int lod = 0; lod < pf::kMeshLodCount; ++lod) {
      const auto kind = static_cast<pf::MeshKind>(k);
      SCOPED_TRACE(std::string(pf::meshKindName(kind)) + " lod " + std::to_string(lod));
      const pf::MeshData m = pf::buildPrimitive(kind, lod);
      ASSERT_FALSE(m.indices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      const glm::vec3 half = pf::MeshRenderer::naturalExtent(kind) * 0.5f + 1e-4f;
      for (const auto& v : m.vertices) {
        EXPECT_LE(std::abs(v.position.x), half.x);
        EXPECT_LE(std::abs(v.position.y), half.y);
        EXPECT_LE(std::abs(v.position.z), half.z);
      }
      int wrong = 0;
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(face) < 1e-7f) continue;  // degenerate at a pole
        if (glm::dot(face, a.normal + b.normal + c.normal) <= 0.0f) ++wrong;
      }
      EXPECT_EQ(wrong, 0);
    }
}

// Each coarser level of a round kind has fewer triangles than the one before; the other kinds
// are the same mesh at every level; level 0 is the default mesh.
TEST(PrimitivesTest, CoarserLevelsHaveFewerTrianglesOnlyForRoundKinds) {
  for (int k = 0; k < pf::kMeshKindCount; ++k) {
    const auto kind = static_cast<pf::MeshKind>(k);
    SCOPED_TRACE(pf::meshKindName(kind));
    const pf::MeshData full = pf::buildPrimitive(kind);
    EXPECT_EQ(pf::buildPrimitive(kind, 0).indices, full.indices);
    size_t before = full.indices.size();
    for (int lod = 1; lod < pf::kMeshLodCount; ++lod) {
      const size_t now = pf::buildPrimitive(kind, lod).indices.size();
      if (pf::hasMeshLods(kind))
        EXPECT_LT(now, before) << "lod " << lod;
      else
        EXPECT_EQ(now, full.indices.size()) << "lod " << lod;
      before = now;
    }
  }
}

TEST(CameraViewTest, PlusXIsOnTheRightOfTheScreen) {
  const pf::CameraView cam = pf::CameraView::perspective({0, 10, -16}, 25, 0, 60, 0.5625f);
  // Dividing by w gives screen coordinates with 0 in the middle, so the signs of x and y tell
  // which half a point falls in.
  auto ndc = [&](glm::vec3 p) {
    glm::vec4 c = cam.projection * cam.view * glm::vec4(p, 1);
    return glm::vec3(c) / c.w;
  };
  // Worth pinning down: a plain right-handed view looking along +z would show +x on the left.
  EXPECT_GT(ndc({3, 0, 0}).x, 0.0f);
  EXPECT_LT(ndc({-3, 0, 0}).x, 0.0f);
  // The crowd's start sits below the middle of the view, the far track above it.
  EXPECT_LT(ndc({0, 0, 0}).y, 0.0f);
  EXPECT_GT(ndc({0, 0, 100}).y, 0.0f);
  EXPECT_GT(ndc({0, 0, 100}).z, ndc({0, 0, 0}).z);  // further is deeper
}

}  // namespace
