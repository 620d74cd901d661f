// How characters look from the moment they exist: round ground shadows, no gloves before the
// battle, not even on the frame before their first update.
#include "CrowdSceneSupport.h"
#include "platform/render/MeshRenderer.h"

namespace {

using crowdtest::CrowdScene;

TEST_F(CrowdScene, CharactersCastRoundShadowsAndShowNoGlovesFromTheStart) {
  for (const char* path : {"Characters/MainChar", "Characters/NeutralChar", "Characters/TrackEnemy"}) {
    SCOPED_TRACE(path);
    pf::GameObject& c = *pf::instantiate(scene, path, {});
    // Before any frame: what a renderer drawing this frame would see.
    pf::GameObject* shadow = c.find("Shadow");
    ASSERT_NE(shadow, nullptr);
    auto* r = shadow->getComponent<pf::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->shadowOnly) << "a soft blob, not a grey square mesh";
    for (const char* glove : {"Model/Hips/Body/ArmL/GloveL", "Model/Hips/Body/ArmR/GloveR"}) {
      if (pf::GameObject* g = c.find(glove)) {
        EXPECT_FALSE(g->activeSelf()) << glove;
      }
    }
  }
}

}  // namespace
