/*
 * Checks that an object with AutoDestroy disappears once its delay has passed in scaled time,
 * counted from when it wakes, and that the delay may be set before that.
 */
#include "platform/scene/AutoDestroy.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

TEST(AutoDestroy, RemovesItsObjectAfterTheDelayInScaledTime) {
  pf::Scene scene;
  scene.time().timeScale = 0.5f;
  auto& fx = scene.createObject("fx");
  fx.setActive(false);
  fx.addComponent<pf::AutoDestroy>().delay = 0.5f;
  fx.setActive(true);  // wakes now: the delay counts from here
  const auto ref = fx.ref();
  // At half speed 59 frames give about 0.492 s and 61 give 0.508 s, which brackets the 0.5 s
  // delay.
  for (int i = 0; i < 59; ++i) scene.frame(1.0f / 60.0f);
  EXPECT_TRUE(scene.isAlive(ref));
  for (int i = 0; i < 2; ++i) scene.frame(1.0f / 60.0f);
  EXPECT_FALSE(scene.isAlive(ref));
}

TEST(AutoDestroy, FieldSetByATemplateIsReadWhenTheTreeWakes) {
  pf::Scene scene;
  pf::ObjectRef ref;
  {
    pf::Scene::InstantiateScope scope(scene);
    auto& fx = scene.createObject("fx");
    ref = fx.ref();
    fx.addComponent<pf::AutoDestroy>().delay = 0.1f;  // set before awake, as a template does
  }
  for (int i = 0; i < 7; ++i) scene.frame(1.0f / 60.0f);
  EXPECT_FALSE(scene.isAlive(ref));
}

}  // namespace
