// The first content set, instantiated headless from the real assets folder.
#include "game/Utilities.h"
#include "game/content/AssetValidator.h"
#include "game/content/ContentComponents.h"
#include "game/level/ItemMapModel.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the game's real templates in an empty scene and checks what game code relies on:
// component values, child names and order, tags, layers and the placing of anchors. The fixture
// registers the component types first, since both the validator and the template reader need them,
// and its make() then turns a template path into an object that the tests search by child path. No
// frames are run, so positions are those the templates give. The root folder comes from a macro
// that the build must define.
const std::filesystem::path kAssets = std::filesystem::path(STAMPEDE_SOURCE_DIR) / "assets";

// Registration happens once for the suite, while the resources and the scene are new for each
// test. The scene is declared after the resources and so is destroyed first, which keeps the
// resources alive for as long as its objects are.
struct Content : ::testing::Test {
  static void SetUpTestSuite() { registerContentComponents(); }
  pf::Resources res{kAssets};
  pf::Scene scene;

  // Builds a template and fails the test if it does not load or reports an error. GoogleTest's
  // ASSERT macros need a function returning void, so this uses EXPECT and hands back a placeholder
  // object, which keeps the reference valid. The caller then carries on, so one bad template can
  // lead to further failures; the first message is the one to read.
  pf::GameObject& make(const std::string& path) {
    pf::TemplateReport report;
    pf::InstantiateOptions o;
    o.resources = &res;
    o.report = &report;
    pf::GameObject* g = pf::instantiate(scene, path, o);
    EXPECT_NE(g, nullptr) << path << ": " << res.lastError();
    EXPECT_TRUE(report.ok()) << path << ": " << (report.errors.empty() ? "" : report.errors.front());
    if (!g) return scene.createObject("missing");
    return *g;
  }
};

TEST_F(Content, TheValidatorFindsNoErrorInTheRealAssets) {
  AssetReport r = validateAssets(kAssets, pf::componentRegistry());
  for (auto& e : r.errors) ADD_FAILURE() << e;
  // An empty or wrong folder could give no errors either, so a minimum number of templates must
  // have been checked. Removing templates from the set may mean lowering it.
  EXPECT_GE(r.templatesChecked, 14);
}

TEST_F(Content, TrackModulesAreStraightPiecesOfTheirKindOnTheStandardTrack) {
  struct ModuleCase {
    const char* path;
    Map_item_type kind;
    float length;
    bool anchored;
  };
  // When a module's length, kind or anchor changes in its template, its row here must change too.
  const ModuleCase cases[] = {
      {"Modules/StartPiece", Map_item_type::Module_empty2, 12.5f, false},
      {"Modules/Jump_01", Map_item_type::Jumping, 25.0f, true},
      {"Modules/Obstacle_01", Map_item_type::Module, 25.0f, true},
      {"Modules/Speed_01", Map_item_type::Speed, 25.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    pf::GameObject& root = make(c.path);
    auto* m = root.getComponent<ItemMapModel>();
    // A failed ASSERT ends the whole test, not just this pass of the loop, so the modules after it
    // go unchecked.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, c.kind);
    EXPECT_FLOAT_EQ(m->length, c.length);
    // The template states its own path as data, so moving or renaming the file means changing this
    // field as well.
    EXPECT_EQ(m->pathRes, c.path);
    EXPECT_TRUE(m->isUse4StartLevel);  // the first content set serves the early levels
    // The surface spans the track width and the module length, centred on the module.
    pf::GameObject* surface = root.find("Road/SurfaceA");
    ASSERT_NE(surface, nullptr);
    auto* r = surface->getComponent<pf::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->size.x, Utilities::RUNNING_PATH_WIDTH);
    EXPECT_EQ(r->size.z, c.length);
    EXPECT_EQ(surface->transform().position().z, 0.0f);
    // Checks both directions: a module listed with an anchor must have one, and the start piece
    // must not.
    EXPECT_EQ(m->itemAnchor.isNull(), !c.anchored);
    if (c.anchored) {
      pf::GameObject* anchor = scene.get(m->itemAnchor);
      ASSERT_NE(anchor, nullptr);
      // Positions are measured from the module's centre, so a 25 long module allows an anchor
      // between -12.5 and 12.5, ends excluded. The width is treated the same way.
      EXPECT_LT(std::abs(anchor->transform().position().z), c.length / 2);
      EXPECT_LT(std::abs(anchor->transform().position().x), Utilities::RUNNING_PATH_WIDTH / 2);
    }
  }
}

TEST_F(Content, CharactersCarryTheirColliderModelAndAnchors) {
  struct CharCase {
    const char* path;
    const char* tag;
    const char* colliderLayer;
    bool gatherer;
  };
  const CharCase cases[] = {
      {"Characters/MainChar", "Untagged", Utilities::ALLY_CHARACTER_LAYER, false},
      {"Characters/NeutralChar", Utilities::NEUTRAL_CHAR_TAG, Utilities::NEUTRAL_CHARACTER_LAYER, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    pf::GameObject& root = make(c.path);
    EXPECT_EQ(root.tag, c.tag);
    // Child 0 is the standard collider (the crowd moves it to "Ally Character" by index).
    pf::GameObject* col = root.child(0);
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->name, "StandardCollider");
    EXPECT_EQ(col->tag, Utilities::NEUTRAL_STANDARD_COLLIDER_TAG);
    EXPECT_EQ(col->layer, *pf::layerIndex(c.colliderLayer));
    // Child 2 is what an obstacle death hides.
    ASSERT_NE(root.child(2), nullptr);
    EXPECT_EQ(root.child(2)->name, "Shadow");
    for (const char* part : {"Model/Hips/Body", "Model/Hips/Body/Head", "Model/Hips/Body/Head/HeadAnchor",
                             "Model/Hips/Body/ArmL/GloveL", "Model/Hips/Body/ArmR/GloveR", "Model/Hips/LegL",
                             "Model/Hips/LegR"})
      EXPECT_NE(root.find(part), nullptr) << part;
    // The anchor must start out empty.
    EXPECT_TRUE(root.find("Model/Hips/Body/Head/HeadAnchor")->transform().childCount() == 0);
    // The body is the first mesh in the hierarchy: the one the crowd recolours.
    auto* first = root.getComponentInChildren<pf::MeshRenderer>(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "Body");
    // Must match in both directions: the neutral character has a Gatherer and the main one has
    // none.
    EXPECT_EQ(root.find("Gatherer") != nullptr, c.gatherer);
    if (c.gatherer) {
      EXPECT_EQ(root.find("Gatherer")->layer, *pf::layerIndex(Utilities::NEUTRAL_CHARACTER_LAYER));
    }
    // The head sits at a character's height: 1 unit tall, standing on y = 0.
    const float headY = root.find("Model/Hips/Body/Head")->transform().position().y;
    EXPECT_GT(headY, 1.0f);
    EXPECT_LT(headY, 1.6f);
  }
}

TEST_F(Content, TheCharacterAnimatorMovesTheModelParts) {
  pf::GameObject& hero = make("Characters/MainChar");
  auto* anim = hero.find("Model")->getComponent<pf::Animator>();
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(anim->controller(), nullptr) << "controller " << anim->controllerPath << " not loaded";
  // States are looked up by name, so renaming one in the controller file fails here.
  for (const char* state : {"Idle", "Run", "Flip", "Attack1", "LastHit1", "Dance1", "BonusHit"})
    EXPECT_TRUE(anim->hasState(state)) << state;
  pf::GameObject* arm = hero.find("Model/Hips/Body/ArmL");
  // A copy of the pose before any animation, to compare with after the clip has moved the arm.
  const glm::quat bind = arm->transform().localRotation;
  anim->play("Run");
  anim->setFloat("speed", 1.0f);
  // No runner drives this scene, so the animator is stepped by hand.
  anim->advance(0.07f);  // a quarter into the arm swing
  // The length of the difference between the two quaternions, taken over four components. It shows
  // that the arm has turned, not by how much or which way.
  EXPECT_GT(glm::length(glm::vec4(arm->transform().localRotation.x - bind.x, arm->transform().localRotation.y - bind.y,
                                  arm->transform().localRotation.z - bind.z, arm->transform().localRotation.w - bind.w)),
            1e-3f);
}

TEST_F(Content, EndAreasAndPickupsHaveTheirAnchors) {
  pf::GameObject& arena = make("BattleEndGame");
  // These paths are searched from the arena's own root, so the other templates built into the same
  // scene cannot satisfy them.
  for (const char* a : {"EndgameDetector", "Henshin", "PlayerAnchor", "BossAnchor", "BattleCamera", "FX/LightningStrike"})
    EXPECT_NE(arena.find(a), nullptr) << a;
  EXPECT_EQ(arena.find("EndgameDetector")->tag, Utilities::ENDGAME_TRIGGER_COLLIDER_TAG);
  // The fighter walks forward: entry, transformation point, then the fighting spot.
  EXPECT_LT(arena.find("Henshin")->transform().position().z, arena.find("PlayerAnchor")->transform().position().z);
  // Together with the check above this fixes a strict order along z: Henshin, PlayerAnchor,
  // BossAnchor. Two of them at the same z would fail.
  EXPECT_LT(arena.find("PlayerAnchor")->transform().position().z, arena.find("BossAnchor")->transform().position().z);

  pf::GameObject& bonus = make("FinalBonus/FinalBonusArea");
  for (const char* a : {"BonusTrigger", "DeployingAnchor", "ChestAnchor", "Chest", "FX/Explosion", "FX/Nova"})
    EXPECT_NE(bonus.find(a), nullptr) << a;
  // The anchor must lie before the chest along z, not on it.
  EXPECT_LT(bonus.find("ChestAnchor")->transform().position().z, bonus.find("Chest")->transform().position().z);

  // The pickups share one layout, a Mesh and a Glow found by name; another pickup built the same
  // way can be added to this list.
  for (const char* p : {"Pickups/KeyItem", "Pickups/GiftItem", "Pickups/CoinItem", "Pickups/SwordItem"}) {
    pf::GameObject& item = make(p);
    EXPECT_NE(item.find("Mesh"), nullptr) << p;
    EXPECT_NE(item.find("Glow"), nullptr) << p;
  }
  pf::GameObject& plane = make("ScorePlane");
  EXPECT_NE(plane.find("Surface")->getComponent<pf::MeshRenderer>(), nullptr);
}

}  // namespace
