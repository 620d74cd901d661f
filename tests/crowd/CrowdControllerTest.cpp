// The crowd controller: reset, the outermost scan and its ties, the centre character, deaths
// and the locked list operations.
#include "CrowdTestSupport.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

namespace {

using crowdtest::BareCrowd;

struct CrowdController : BareCrowd {
  void SetUp() override { build(); }
};

TEST_F(CrowdController, ResetLeavesTheMainCharacterAloneInEveryRole) {
  addMember({3, 0, 4});
  crowd->UpdateAllCrowdData();
  ASSERT_EQ(crowd->memberCount(), 2u);

  crowd->Reset();
  ASSERT_EQ(crowd->memberCount(), 1u);
  pf::GameObject* hero = crowd->AlliesCrowd()[0];
  EXPECT_EQ(hero->name, "MainChar");
  EXPECT_EQ(hero, crowd->MainChar());
  EXPECT_EQ(crowd->LeftChar(), hero);
  EXPECT_EQ(crowd->RightChar(), hero);
  EXPECT_EQ(crowd->TopChar(), hero);
  EXPECT_EQ(crowd->CenterChar(), hero);
  EXPECT_EQ(hero->transform().position(), glm::vec3(0.0f));
  EXPECT_EQ(crowd->gameObject().childCount(), 1u);  // the old members left at once
  runner.runFrames(1);
  EXPECT_EQ(crowd->memberCount(), 1u);  // and their destruction did not touch the new list
}

// Only a strictly smaller or larger coordinate replaces a candidate, so on a tie the member
// listed first keeps the role.
struct AnchorCase {
  const char* what;
  std::vector<glm::vec3> extra;  // members after the main character at the origin
  int left, right, front;        // expected indices in the member list
  float rearZ;
};

void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.what; }

class OutermostScan : public CrowdController, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(OutermostScan, PicksTheFirstListedMemberOnTies) {
  const AnchorCase& c = GetParam();
  for (const glm::vec3& p : c.extra) addMember(p);
  crowd->UpdateAllCrowdData();
  const auto& members = crowd->AlliesCrowd();
  ASSERT_EQ(members.size(), c.extra.size() + 1);
  EXPECT_EQ(crowd->LeftChar(), members[static_cast<size_t>(c.left)]) << c.what;
  EXPECT_EQ(crowd->RightChar(), members[static_cast<size_t>(c.right)]) << c.what;
  EXPECT_EQ(crowd->TopChar(), members[static_cast<size_t>(c.front)]) << c.what;
  EXPECT_FLOAT_EQ(crowd->backwardAnchor.z, c.rearZ) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutermostScan,
    ::testing::Values(
        AnchorCase{"all on one spot", {{0, 0, 0}, {0, 0, 0}}, 0, 0, 0, 0.0f},
        AnchorCase{"two share the smallest x", {{-2, 0, 1}, {-2, 0, 3}}, 1, 0, 2, 0.0f},
        AnchorCase{"two share the largest x", {{2, 0, -1}, {2, 0, -3}}, 0, 1, 0, -3.0f},
        AnchorCase{"two share the largest z", {{1, 0, 5}, {-1, 0, 5}}, 2, 1, 1, 0.0f},
        AnchorCase{"a later member beats a tie", {{-2, 0, 0}, {-2, 0, 0}, {-3, 0, 0}}, 3, 0, 0, 0.0f}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(CrowdController, MemberJoiningDuringABoostIsInvulnerableAtOnce) {
  movement->StartBoosting();
  pf::GameObject& late = addMember({1, 0, 2});
  crowd->OnCrowdGrowth();
  EXPECT_TRUE(late.getComponent<AllyStatus>()->invulnerable);
  EXPECT_TRUE(mainChar().getComponent<AllyStatus>()->invulnerable);
}

TEST_F(CrowdController, KillingAMemberThatIsNotTheCentreKeepsTheCentre) {
  // Centre of (-4..4) x (0..8) is (0, 0, 4): the member at (0, 0, 3) is nearest.
  pf::GameObject& near = addMember({0, 0, 3});
  addMember({-4, 0, 0});
  pf::GameObject& right = addMember({4, 0, 8});
  crowd->UpdateAllCrowdData();
  ASSERT_EQ(crowd->CenterChar(), &near);

  // Without the right-hand member the middle moves to (-2, 0, 1.5); the main character at the
  // origin would now be nearer, but the centre only changes when the centre itself dies.
  right.getComponent<AllyStatus>()->isDeath(true);
  crowd->KillAnAlly(right);
  EXPECT_EQ(crowd->memberCount(), 3u);
  EXPECT_EQ(crowd->CenterChar(), &near);

  near.getComponent<AllyStatus>()->isDeath(true);
  crowd->KillAnAlly(near);
  EXPECT_NE(crowd->CenterChar(), &near);
  EXPECT_TRUE(crowd->CenterChar()->getComponent<AllyStatus>()->centerChar);
}

TEST_F(CrowdController, LastDeathLosesTheRunAndKeepsTheLastOutermostMembers) {
  startRun();
  pf::GameObject& other = addMember({2, 0, -3});
  crowd->UpdateAllCrowdData();
  pf::GameObject& hero = mainChar();

  other.getComponent<AllyStatus>()->isDeath(true);
  crowd->KillAnAlly(other);
  EXPECT_EQ(gm->gameStates, GAME_STATES::INGAME);
  // A single remaining member keeps the rear position recorded while there were two.
  EXPECT_FLOAT_EQ(crowd->backwardAnchor.z, -3.0f);

  hero.getComponent<AllyStatus>()->isDeath(true);
  crowd->KillAnAlly(hero);
  EXPECT_EQ(crowd->memberCount(), 0u);
  EXPECT_EQ(gm->gameStates, GAME_STATES::ENDGAME);
  EXPECT_TRUE(gm->isLosewhenRun);
  EXPECT_EQ(crowd->LeftChar(), &hero);
  EXPECT_EQ(crowd->CenterChar(), &hero);
}

TEST_F(CrowdController, ChildrenWithoutFlagsOrDeadAreNeverListed) {
  scene.createObject("Decoration", &crowd->gameObject());
  pf::GameObject& dead = addMember({1, 0, 0});
  dead.getComponent<AllyStatus>()->isDeath(true);
  pf::GameObject& alive = addMember({2, 0, 0});
  crowd->UpdateCrowdMembers();
  EXPECT_EQ(crowd->AlliesCrowd(), (std::vector<pf::GameObject*>{&mainChar(), &alive}));
  ASSERT_EQ(crowd->AlliesStatus().size(), 2u);
  EXPECT_EQ(crowd->AlliesStatus()[1], alive.getComponent<AllyStatus>());
  EXPECT_EQ(crowd->CharacterAnimators().size(), 2u);
}

TEST_F(CrowdController, LockedOperationsKeepTheListsParallel) {
  pf::GameObject& loose = scene.createObject("Loose");
  loose.addComponent<AllyStatus>();
  pf::GameObject& noFlags = scene.createObject("NoFlags");
  crowd->AddAllies(loose);
  crowd->AddAllies(loose);    // already listed
  crowd->AddAllies(noFlags);  // cannot be a member
  EXPECT_EQ(crowd->GetAllies(), (std::vector<pf::GameObject*>{&mainChar(), &loose}));
  EXPECT_EQ(crowd->AlliesStatus().size(), 2u);
  crowd->RemoveAllies(loose);
  EXPECT_EQ(crowd->GetAllies(), (std::vector<pf::GameObject*>{&mainChar()}));
  EXPECT_EQ(crowd->AlliesStatus().size(), 1u);
}

TEST_F(CrowdController, AMemberDestroyedOutsideTheCrowdLeavesTheLists) {
  pf::GameObject& doomed = addMember({1, 0, 1});
  crowd->UpdateAllCrowdData();
  ASSERT_EQ(crowd->memberCount(), 2u);
  scene.destroy(doomed);
  runner.runFrames(1);
  EXPECT_EQ(crowd->AlliesCrowd(), (std::vector<pf::GameObject*>{&mainChar()}));
  EXPECT_EQ(crowd->AlliesStatus().size(), 1u);
}

TEST_F(CrowdController, BoostEndDoesNotStripAJumpingMember) {
  pf::GameObject& jumper = addMember({1, 0, 1});
  crowd->UpdateAllCrowdData();
  auto* status = jumper.getComponent<AllyStatus>();
  crowd->UpdateCrowdImmortalityStatus(true);
  status->jumping = true;
  crowd->UpdateCrowdImmortalityStatus(false);
  EXPECT_TRUE(status->invulnerable);
  EXPECT_FALSE(mainChar().getComponent<AllyStatus>()->invulnerable);
}

}  // namespace
