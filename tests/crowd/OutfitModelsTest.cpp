// The outfits on the lead's head: every shop item has a model of its own colours and an icon,
// no two look alike, and the propeller turns.
#include "CrowdSceneSupport.h"

#include "crowd/BaseEnemyObj.h"
#include "crowd/PropellerHat.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resource/Resources.h"

#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <set>
#include <string>

namespace {

using crowdtest::CrowdScene;

void eachRenderer(pf::GameObject& o, const std::function<void(pf::MeshRenderer&)>& f) {
  if (auto* r = o.getComponent<pf::MeshRenderer>()) f(*r);
  for (size_t i = 0; i < o.childCount(); ++i) eachRenderer(*o.child(i), f);
}

TEST_F(CrowdScene, EveryOutfitIsItsOwnModelInItsOwnColoursWithAnIcon) {
  BaseEnemyObj* record = hero().getComponent<BaseEnemyObj>();
  pf::GameObject* anchor = scene.get(record->headAnchor);
  ASSERT_NE(anchor, nullptr);
  std::set<std::string> looks;
  for (int n = 1; n <= 18; ++n) {
    const std::string item = "head" + std::to_string(n);
    SCOPED_TRACE(item);
    record->EquipSkin(item);
    step();
    ASSERT_EQ(anchor->childCount(), 1u);  // the new item replaced the last one
    std::string look;
    eachRenderer(*anchor->child(0), [&](pf::MeshRenderer& r) {
      ASSERT_NE(r.material, nullptr);
      // Its own material: the theme recolours the crowd's materials before every attempt.
      EXPECT_EQ(r.material->name.rfind("Outfit/", 0), 0u) << r.material->name;
      look += std::string(pf::meshKindName(r.mesh)) + r.material->name + ";";
    });
    EXPECT_FALSE(look.empty());
    EXPECT_TRUE(looks.insert(look).second) << "looks like an earlier outfit";
    const pf::Image* icon = pf::resources().loadImage("Skin/Icon/" + item);
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(icon->width, 64);
  }
  record->EquipSkin("head0");  // the stored "no outfit" takes it off
  EXPECT_EQ(anchor->childCount(), 0u);
}

TEST_F(CrowdScene, ThePropellerCapTurnsFiveDegreesAFrame) {
  BaseEnemyObj* record = hero().getComponent<BaseEnemyObj>();
  record->EquipSkin("head4");
  step();
  PropellerHat* hat = nullptr;
  std::function<void(pf::GameObject&)> find = [&](pf::GameObject& o) {
    if (auto* h = o.getComponent<PropellerHat>()) hat = h;
    for (size_t i = 0; i < o.childCount(); ++i) find(*o.child(i));
  };
  find(*scene.get(record->headAnchor));
  ASSERT_NE(hat, nullptr);
  const glm::quat before = hat->gameObject().transform().localRotation;
  runner.runFrames(9);
  const glm::quat turn = glm::inverse(before) * hat->gameObject().transform().localRotation;
  EXPECT_NEAR(glm::degrees(glm::angle(turn)), 45.0f, 0.01f);
  EXPECT_NEAR(std::abs(glm::axis(turn).y), 1.0f, 1e-4f);  // about its own vertical axis
}

}  // namespace
