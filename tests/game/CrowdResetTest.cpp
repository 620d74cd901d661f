// The crowd's reset as the game flow uses it: one main character at the origin, the old
// members out of the crowd at once.
#include "crowd/AlliesController.h"
#include "crowd/AllyStatus.h"
#include "game/Utilities.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/template/Layers.h"

#include <gtest/gtest.h>

namespace {

TEST(AlliesControllerReset, LeavesOneMainCharacterAtTheOrigin) {
  pf::HeadlessRunner runner;
  pf::Scene& s = runner.scene();
  pf::GameObject& crowdObj = s.createObject("AlliesCrowd");
  crowdObj.transform().setPosition({0.0f, 0.0f, 5.0f});
  auto& crowd = crowdObj.addComponent<AlliesController>();
  EXPECT_EQ(crowd.CenterChar(), nullptr);  // empty until the first frame

  runner.runFrames(1);
  ASSERT_EQ(crowd.memberCount(), 1u);
  pf::GameObject* main = crowd.MainChar();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->name, "MainChar");
  EXPECT_EQ(crowd.CenterChar(), main);
  EXPECT_EQ(main->transform().position(), glm::vec3(0.0f));  // world origin, not the crowd's
  ASSERT_NE(main->child(0), nullptr);
  EXPECT_EQ(main->child(0)->layer, pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER).value());
  EXPECT_TRUE(main->child(0)->compareTag(Utilities::NEUTRAL_STANDARD_COLLIDER_TAG));

  pf::GameObject& joined = s.createObject("Ally", &crowdObj);
  joined.addComponent<AllyStatus>();  // only characters with flags are members
  crowd.UpdateCrowdMembers();
  EXPECT_EQ(crowd.memberCount(), 2u);

  crowd.Reset();
  EXPECT_EQ(crowdObj.childCount(), 1u);
  EXPECT_EQ(crowd.memberCount(), 1u);
  EXPECT_TRUE(joined.isPendingDestroy());
  EXPECT_EQ(joined.transform().parent(), nullptr);  // no game master: moved to the root
  runner.runFrames(1);
  EXPECT_EQ(s.findObject("Ally"), nullptr);
  EXPECT_EQ(crowd.AlliesCrowd().size(), 1u);
}

}  // namespace
