#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

struct Manager : pf::Component {
  static inline Manager* Instance = nullptr;
  void awake() override { pf::claimInstance(Instance, this); }
  void onDestroy() override { pf::releaseInstance(Instance, this); }
};

// A closed scene runs no onDestroy, so without the teardown hook the slot would keep pointing
// into it and the next scene's manager could never claim it.
TEST(Instance, SlotIsFreedWhenTheSceneClosesSoTheNextSceneClaimsIt) {
  {
    pf::Scene first;
    auto& m = first.createObject("m").addComponent<Manager>();
    EXPECT_EQ(Manager::Instance, &m);
  }
  EXPECT_EQ(Manager::Instance, nullptr);
  pf::Scene second;
  auto& m2 = second.createObject("m").addComponent<Manager>();
  EXPECT_EQ(Manager::Instance, &m2);
  auto& extra = second.createObject("extra").addComponent<Manager>();
  EXPECT_EQ(Manager::Instance, &m2);  // the first one keeps it
  (void)extra;
}

}  // namespace
