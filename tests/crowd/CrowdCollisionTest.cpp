// What a character's contact with the track does, on the game scene's physics with the real
// character templates: deadly, destroyable and fragile volumes against walking, boosting and
// jumping members; enemies; gathering.
#include "CrowdSceneSupport.h"

#include "crowd/AlliesController.h"
#include "crowd/AlliesGatherer.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AllyStatus.h"
#include "crowd/EnemyColliderHandle.h"
#include "crowd/CharactersDeathFX.h"
#include "game/GameScene.h"
#include "game/Utilities.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CrowdCollisions = crowdtest::CrowdScene;

// Places real character templates against hazards, enemies and neutrals, runs a physics step and
// checks who died, who joined and which effects and sounds followed. The table-driven part crosses
// how a member moves with what it touches: boosting survives deadly volumes and smashes walls,
// jumping passes over both, and fragile volumes kill either way. The remaining tests cover enemies
// that charge and kill, and neutrals that are gathered or die outside the crowd. The outcome is
// read from the crowd's member list, the parent of the dead and counts of named objects and
// sounds.
enum class Mover { Walking, Boosting, Jumping };
enum class Hazard { Deadly, DestroyableMarked, DestroyableBare, Fragile };

// One row of the contact table. The explosions field counts effect objects, not sounds: a marked
// wall leaves two and a bare one leaves one, yet either is heard once.
struct ContactCase {
  const char* what;
  Mover mover;
  Hazard hazard;
  bool dies;
  bool smashed;
  int explosions;
};

// GoogleTest finds this overload by the argument's type and prints the row's description instead
// of its raw bytes.
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.what; }

class Contact : public CrowdCollisions, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(Contact, DeathAndSmashFollowTheMoverAndTheVolume) {
  const ContactCase& c = GetParam();
  // A second member keeps the crowd from emptying when the main character dies, and gives the
  // member list a known new front.
  pf::GameObject& buddy = character({4.5f, 0.0f, 0.0f}, true);  // stays clear of the hazard
  if (c.mover == Mover::Boosting) game->movement->StartBoosting();
  if (c.mover == Mover::Jumping) {
    // Mid-arc flags without the arc itself, so the member stays inside the volume.
    status(hero()).jumping = true;
    status(hero()).invulnerable = true;
  }
  pf::GameObject* target = nullptr;
  switch (c.hazard) {
    case Hazard::Deadly: target = &volume({0, 0, 0}, Utilities::OBSTACLE_STANDARD_COLLIDER_TAG); break;
    case Hazard::DestroyableMarked: target = &destroyable({0, 0, 0}, true); break;
    case Hazard::DestroyableBare: target = &destroyable({0, 0, 0}, false); break;
    case Hazard::Fragile: target = &volume({0, 0, 0}, Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER); break;
  }
  // Taken before the step because a smashed target may be freed by it. Afterwards the reference
  // can still be asked whether the object lives, while the pointer must not be used.
  const pf::ObjectRef targetRef = target->ref();
  // Held from before the step, since a dead main character leaves the member list but its object
  // stays, moved under the parent of the dead.
  pf::GameObject& h = hero();
  step();

  EXPECT_EQ(status(h).isDeath(), c.dies) << c.what;
  EXPECT_EQ(crowd().memberCount(), c.dies ? 1u : 2u) << c.what;
  EXPECT_EQ(crowd().AlliesCrowd().front() == &buddy, c.dies) << c.what;
  EXPECT_EQ(heard("Death"), c.dies ? 1 : 0) << c.what;
  EXPECT_EQ(!scene.isAlive(targetRef), c.smashed) << c.what;
  EXPECT_EQ(named("DestructionFX"), c.explosions) << c.what;
  EXPECT_EQ(heard("Explosion"), c.smashed ? 1 : 0) << c.what;
  if (c.dies) {
    EXPECT_EQ(h.transform().parent(), &game->deadChars->transform()) << c.what;
    EXPECT_EQ(named("CharacterDeathFX"), 1) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Contact,
    ::testing::Values(
        ContactCase{"walking into a deadly volume", Mover::Walking, Hazard::Deadly, true, false, 0},
        ContactCase{"boosting through a deadly volume", Mover::Boosting, Hazard::Deadly, false, false, 0},
        ContactCase{"boosting into a marked wall", Mover::Boosting, Hazard::DestroyableMarked, false, true, 2},
        ContactCase{"boosting into a bare wall", Mover::Boosting, Hazard::DestroyableBare, false, true, 1},
        ContactCase{"walking into a wall", Mover::Walking, Hazard::DestroyableMarked, true, false, 0},
        ContactCase{"jumping over a deadly volume", Mover::Jumping, Hazard::Deadly, false, false, 0},
        ContactCase{"jumping over a wall", Mover::Jumping, Hazard::DestroyableMarked, false, false, 0},
        ContactCase{"boosting into a fragile volume", Mover::Boosting, Hazard::Fragile, true, false, 0},
        ContactCase{"jumping into a fragile volume", Mover::Jumping, Hazard::Fragile, true, false, 0}),
    [](const auto& info) {
      // A GoogleTest parameter name may hold only letters, digits and underscores and must be
      // unique, so the description is rewritten: "walking into a wall" becomes
      // walking_into_a_wall.
      std::string n = info.param.what;
      // The cast matters because std::isalnum is undefined for negative values other than EOF,
      // which a plain char can hold.
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(CrowdCollisions, AnEnemyKillsEveryMemberItTouchesAndDiesWithEach) {
  character({0.3f, 0.0f, 0.2f}, true);
  character({-0.3f, 0.0f, -0.2f}, true);
  character({5.0f, 0.0f, 0.0f}, true);  // out of reach
  pf::InstantiateOptions o;
  o.position = glm::vec3(0.0f, 0.0f, 0.0f);
  pf::GameObject& enemy = *pf::instantiate(scene, "Characters/TrackEnemy", o);
  ASSERT_NE(enemy.find("DeadlyCollider")->getComponent<EnemyColliderHandle>(), nullptr);
  const pf::ObjectRef enemyRef = enemy.ref();  // the object itself is freed when it dies
  step();
  // The main character and the two members beside it die in one step, and only the one five units
  // away remains.
  EXPECT_EQ(crowd().memberCount(), 1u);
  EXPECT_EQ(game->deadChars->childCount(), 3u);
  // Three member splashes and three of the enemy's own.
  EXPECT_EQ(named("CharacterDeathFX"), 6);
  EXPECT_TRUE(scene.isAlive(enemyRef));  // it goes 4 s later, with its own effect
  // 250 frames are 4.17 s, just beyond the enemy's 4 s.
  runner.runFrames(250);
  EXPECT_FALSE(scene.isAlive(enemyRef));
}

TEST_F(CrowdCollisions, AnEnemyChargesOnceAtTheFirstCharacterItSees) {
  pf::InstantiateOptions o;
  o.position = glm::vec3(0.0f, 0.0f, 5.0f);
  pf::GameObject& enemy = *pf::instantiate(scene, "Characters/TrackEnemy", o);
  step();  // the main character at the origin is inside the 6-unit detection sphere
  // Either of two sounds may be chosen, so the sum is what shows that it was played exactly once.
  EXPECT_EQ(heard("EnemyDetect1") + heard("EnemyDetect2"), 1);
  // The detector is switched off by the first sighting, which is what keeps the enemy from
  // charging again.
  EXPECT_FALSE(enemy.find("Detector")->getComponent<pf::SphereCollider>()->enabled());
  // After one second the enemy must be strictly between its start at z = 5 and its goal at 0, so
  // it travels there instead of jumping. Two more seconds let it arrive.
  runner.runFrames(60);
  const float halfway = enemy.transform().position().z;
  EXPECT_LT(halfway, 5.0f);
  EXPECT_GT(halfway, 0.0f);
  runner.runFrames(120);
  // It reached where the character was, and the character died on its collider.
  EXPECT_NEAR(enemy.transform().position().z, 0.0f, 1e-3f);
  EXPECT_EQ(crowd().memberCount(), 0u);
}

TEST_F(CrowdCollisions, EnemiesLeaveNeutralsStandingNearThemAlone) {
  pf::InstantiateOptions o;
  // Twenty units from the main character is well outside the 6-unit sphere, so only the neutral
  // could set the enemy off.
  o.position = glm::vec3(20.0f, 0.0f, 0.0f);
  pf::GameObject& enemy = *pf::instantiate(scene, "Characters/TrackEnemy", o);
  // Inside its detection sphere and on its deadly collider.
  pf::GameObject& neutral = character({20.0f, 0.0f, 0.2f}, false);
  step();
  EXPECT_FALSE(status(neutral).isDeath());
  EXPECT_TRUE(enemy.find("Detector")->getComponent<pf::SphereCollider>()->enabled());
  EXPECT_EQ(heard("EnemyDetect1") + heard("EnemyDetect2"), 0);
}

TEST_F(CrowdCollisions, TwoMembersTouchingOneNeutralGatherItOnce) {
  character({0.6f, 0.0f, 0.0f}, true);
  // It stands sqrt(0.3 * 0.3 + 0.6 * 0.6) = 0.67 from each member, so both reach it in the same
  // step and neither comes first by distance.
  pf::GameObject& neutral = character({0.3f, 0.0f, 0.6f}, false);  // within reach of both
  const glm::vec3 stood = neutral.transform().position();
  step();
  // Two members and one neutral make three; gathering it twice would list it twice or repeat the
  // sounds counted below.
  EXPECT_EQ(crowd().memberCount(), 3u);
  EXPECT_EQ(neutral.transform().parent(), &crowd().transform());
  EXPECT_EQ(neutral.transform().position(), stood);  // it joined where it stood
  // The layer changes on the neutral's first child, so from now on its contacts count as those of
  // a crowd member.
  EXPECT_EQ(neutral.child(0)->layer, *pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER));
  EXPECT_EQ(heard("ConnectAllies"), 1);
  EXPECT_EQ(heard("GatheringSound1") + heard("GatheringSound2"), 1);
  EXPECT_FALSE(neutral.find("Gatherer")->activeSelf());
}

TEST_F(CrowdCollisions, ANeutralOnTheTrackDiesWithoutTouchingTheCrowd) {
  pf::GameObject& neutral = character({10.0f, 0.0f, 0.0f}, false);
  // Ten units to the side, the volume touches the neutral but not the main character.
  volume({10.0f, 0.0f, 0.0f}, Utilities::OBSTACLE_STANDARD_COLLIDER_TAG);
  step();
  EXPECT_TRUE(status(neutral).isDeath());
  EXPECT_EQ(crowd().memberCount(), 1u);
  EXPECT_EQ(named("CharacterDeathFX"), 1);
  // The splash appears as for a member, but the death sound belongs to deaths within the crowd.
  EXPECT_EQ(heard("Death"), 0);
  EXPECT_FALSE(neutral.child(2)->activeSelf());  // the shadow goes with the body
}

// Once the crowd is at its end area the run is over: neither kind of volume takes a member, while
// a neutral still standing on the track dies as before; the next run's crowd is mortal again.
TEST_F(CrowdCollisions, ACrowdAtItsEndIsOutOfTheTracksReachUntilTheNextRun) {
  pf::GameObject& neutral = character({10.0f, 0.0f, 0.0f}, false);
  volume({10.0f, 0.0f, 0.0f}, Utilities::OBSTACLE_STANDARD_COLLIDER_TAG);
  pf::GameObject& buddy = character({5.0f, 0.0f, 0.0f}, true);
  volume({5.0f, 0.0f, 0.0f}, Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER);
  volume({0.0f, 0.0f, 0.0f}, Utilities::OBSTACLE_STANDARD_COLLIDER_TAG);
  crowd().ReachEnd();
  pf::GameObject& h = hero();
  step();
  EXPECT_FALSE(status(h).isDeath());
  EXPECT_FALSE(status(buddy).isDeath());
  EXPECT_EQ(crowd().memberCount(), 2u);
  EXPECT_EQ(heard("Death"), 0);
  EXPECT_TRUE(status(neutral).isDeath());

  // The next run's main character stands in the same deadly volume at the origin.
  crowd().Reset();
  runner.runFrames(1);
  pf::GameObject& next = hero();
  ASSERT_NE(&next, &h);
  step();
  EXPECT_TRUE(status(next).isDeath());
}

}  // namespace
