// The small behaviours of crowd characters: the unit record's text form, outfits, growth,
// jumps, placeholders and the pads that act on them.
#include "CrowdSceneSupport.h"

#include "crowd/AllyGrowUp.h"
#include "crowd/AllyJumping.h"
#include "crowd/BaseEnemyObj.h"
#include "crowd/BoostingTrigger.h"
#include "crowd/JumperTrigger.h"
#include "crowd/CharacterGenaral.h"
#include "game/GameMaster.h"
#include "game/level/ArmyCodec.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"

#include <glm/gtc/epsilon.hpp>

#include <cmath>

namespace {

using crowdtest::CrowdScene;

// Puts crowd characters through their small behaviours one at a time, mostly on the shared crowd
// scene. A test sets a component's fields, triggers it directly or through a pad's collider, then
// runs just enough frames at 60 per second to stop before or after a timed change. Protection is
// shared state: jumps and boosts both set a member's invulnerable flag, so the end of one must
// respect the other. The unit record's text form is tested without a scene, by writing it and
// reading it back through the army reader.
struct RecordCase {
  int typeEnemy;
  float blood, power, armor, originBlood;
  const char* text;
};

TEST(BaseEnemyObjText, OneLineJsonTheArmyReaderTakesBack) {
  // The rows fix the number format: whole values carry no decimal point, 1/3 is cut to seven
  // digits, and 1e-5 takes a capital E with a two-digit exponent.
  const RecordCase cases[] = {
      {0, 12.5f, 10.0f, 2.0f, 12.5f, R"({"typeEnemy":0,"blood":12.5,"power":10,"armor":2,"originBlood":12.5})"},
      {1, 88.0f, 88.0f, 1.5f, 88.0f, R"({"typeEnemy":1,"blood":88,"power":88,"armor":1.5,"originBlood":88})"},
      {0, 1.0f / 3.0f, 0.1f, 0.0f, 1e-5f,
       R"({"typeEnemy":0,"blood":0.3333333,"power":0.1,"armor":0,"originBlood":1E-05})"},
  };
  for (const RecordCase& c : cases) {
    BaseEnemyObj unit;  // a plain record: no scene object needed for its text form
    unit.typeEnemy = c.typeEnemy;
    unit.blood = c.blood;
    unit.power = c.power;
    unit.armor = c.armor;
    unit.originBlood = c.originBlood;
    EXPECT_EQ(unit.toString(), c.text);
    // The saved army is a list of these records: the reader takes every one back.
    std::vector<ArmyUnit> units;
    ArmyUnit allies;
    std::string why;
    ASSERT_TRUE(readSavedArmy(std::string(R"({"enemys":[)") + unit.toString() + "]}", units, allies, why)) << why;
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].typeEnemy, c.typeEnemy);
    // The text holds 0.3333333 for 1/3, so the value read back may differ slightly from the
    // original and needs a tolerance.
    EXPECT_NEAR(units[0].blood, c.blood, 1e-6f);
  }
  BaseEnemyObj a, b;
  b.typeEnemy = 1;
  b.blood = 5;
  b.power = 6;
  b.armor = 7;
  b.originBlood = 8;
  // Set to a value other than zero, so that a copy that wrongly included it would show in the last
  // check.
  b.healthToMinus = 3;
  a.copyData(b);
  EXPECT_EQ(a.toString(), b.toString());
  EXPECT_EQ(a.healthToMinus, 0);  // not part of the record
}

TEST_F(CrowdScene, OutfitNamesThatAreNotItemsNeverBecomePaths) {
  BaseEnemyObj* record = hero().getComponent<BaseEnemyObj>();
  ASSERT_NE(record, nullptr);
  pf::GameObject* anchor = scene.get(record->headAnchor);
  ASSERT_NE(anchor, nullptr);
  scene.createObject("OldHat", anchor);
  // An empty name returns before the old item is removed, unlike the rejected names below.
  record->EquipSkin("");  // nothing
  EXPECT_EQ(anchor->childCount(), 1u);
  pf::log::LogCapture log;
  // It begins like a valid item name, so checking only the start would let the rest through as a
  // path to a character model.
  record->EquipSkin("head7/../../Characters/MainChar");
  EXPECT_EQ(anchor->childCount(), 0u);  // the old item goes, nothing comes
  record->EquipSkin("head42");          // an item name whose model does not exist
  EXPECT_EQ(anchor->childCount(), 0u);
  EXPECT_TRUE(log.contains("EquipSkin head42"));
}

TEST_F(CrowdScene, GrowthStepsStopAtThreeAndOnceTheSizeIsFixed) {
  AllyGrowUp& grow = *hero().getComponent<AllyGrowUp>();
  // Starting 0.05 below the limit makes the next step overshoot unless it is clamped to exactly 3.
  hero().transform().localScale = glm::vec3(2.95f);
  grow.SetGrowUp();
  EXPECT_EQ(hero().transform().localScale, glm::vec3(3.0f));
  grow.SetGrowUp();
  EXPECT_EQ(hero().transform().localScale, glm::vec3(3.0f));
  hero().transform().localScale = glm::vec3(1.0f);
  grow.SetScale(0.5f);  // below 70 %: frozen at its size
  grow.SetGrowUp();
  // Forty frames are 0.67 s, longer than the 0.5 s size tween, so a tween started by mistake would
  // have finished.
  runner.runFrames(40);
  EXPECT_EQ(hero().transform().localScale, glm::vec3(1.0f));
}

TEST_F(CrowdScene, TheFighterSizeFollowsTheShareGathered) {
  struct Row {
    float per, size;
  };
  // The rows sit on both sides of the thresholds: from 0.8 the size is 4, from 0.7 up to there
  // 3.5, and 0.69 leaves it at 1. Both larger sizes lie above the limit of 3 that holds for growth
  // steps.
  for (Row r : {Row{0.8f, 4.0f}, Row{0.95f, 4.0f}, Row{0.75f, 3.5f}, Row{0.7f, 3.5f}, Row{0.69f, 1.0f}}) {
    pf::GameObject& c = character({0, 0, 10}, false);
    c.getComponent<AllyGrowUp>()->SetScale(r.per);
    runner.runFrames(40);  // the 0.5 s tween
    EXPECT_NEAR(c.transform().localScale.x, r.size, 1e-4f) << r.per;
    // Removed so that the next row's character does not share the spot with this one.
    scene.destroy(c);
  }
}

TEST_F(CrowdScene, AJumpArcsOverTheGroundAndALaunchTooWeakStillLasts) {
  pf::GameObject& c = character({3, 0, 0}, true);
  AllyJumping& jump = *c.getComponent<AllyJumping>();
  AllyStatus& st = status(c);
  jump.startJumpingSpeed = 30.0f;  // peak 5.27 at 0.35 s, down at 0.70 s
  jump.StartJumping();
  EXPECT_TRUE(st.invulnerable && st.jumping);
  runner.runFrames(21);
  // h = v t - g t^2 / 2 with the launch speed 30 and the game's gravity 85.37, at t = 0.35.
  const float t = 21.0f / 60.0f;
  EXPECT_NEAR(c.transform().position().y, 30.0f * t - 0.5f * 85.37f * t * t, 1e-4f);
  EXPECT_GT(c.transform().position().y, 5.0f);
  // 45 frames since the launch are 0.75 s, past the landing at 0.70 s.
  runner.runFrames(24);
  EXPECT_FALSE(jump.isJumping);
  EXPECT_FALSE(st.invulnerable || st.jumping);
  EXPECT_FLOAT_EQ(c.transform().position().y, 0.0f);

  // A launch that never clears 0.1 ends 0.6 s after it began, waiting on the ground.
  jump.startJumpingSpeed = 0.5f;
  // At speed 0.5 the peak is 0.5 * 0.5 / (2 * 85.37), about 0.0015, far below 0.1. The checks at
  // 30 and 38 frames, 0.50 s and 0.63 s, lie on either side of the 0.6 s limit.
  jump.StartJumping();
  runner.runFrames(30);
  EXPECT_TRUE(jump.isJumping);
  EXPECT_GE(c.transform().position().y, 0.0f);
  runner.runFrames(8);
  EXPECT_FALSE(jump.isJumping);
}

TEST_F(CrowdScene, LandingDuringABoostKeepsTheBoostsProtection) {
  pf::GameObject& c = character({3, 0, 0}, true);
  AllyJumping& jump = *c.getComponent<AllyJumping>();
  jump.startJumpingSpeed = 10.0f;
  jump.StartJumping();
  game->movement->StartBoosting();
  // At speed 10 the member is down after 20 / 85.37 = 0.23 s, while the boost lasts 4.2 s. At 0.75
  // s the jump is over and only the boost still accounts for the flag.
  runner.runFrames(45);
  ASSERT_FALSE(jump.isJumping);
  EXPECT_TRUE(status(c).invulnerable);
}

TEST_F(CrowdScene, APlaceholderLeavesItsCharacterWhereItStood) {
  pf::GameObject& module = scene.createObject("Module");
  module.transform().setPosition({0, 0, 50});
  pf::GameObject& place = scene.createObject("Neutral0", &module);
  place.transform().localPosition = {-2, 0, 3};
  place.transform().setLocalEulerAngles({0, 90, 0});
  {
    // The template is assigned after the component is added, so the placeholder must not act
    // before the scope closes. The character is expected right after that, with no frame run.
    pf::Scene::InstantiateScope scope(scene);  // as a module's template is built
    CharacterGenaral& gen = place.addComponent<CharacterGenaral>();
    gen.CharTemplate.path = "Characters/NeutralChar";
    gen.CharTemplate.resolved = pf::resources().loadTemplate(gen.CharTemplate.path);
  }
  // The placeholder is only marked for destruction and still counts as child 0, so the new
  // character is child 1. Its place is the module's (0, 0, 50) plus the local (-2, 0, 3).
  ASSERT_EQ(module.childCount(), 2u);
  pf::GameObject* c = module.child(1);
  EXPECT_EQ(c->name, "NeutralChar");
  EXPECT_TRUE(glm::all(glm::epsilonEqual(c->transform().position(), glm::vec3(-2, 0, 53), 1e-5f)));
  EXPECT_NEAR(c->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_TRUE(place.isPendingDestroy());
}

TEST_F(CrowdScene, TenMembersOnAJumpPadJumpTenTimesWithOneSound) {
  // Nine members at x from -3.5 to 4.5 and z up to 1.2 join the main character, all within the
  // pad's 14 by 4 box, so one step brings all ten into contact together.
  for (int i = 1; i < 10; ++i) character({-4.5f + i * 1.0f, 0, (i % 3) * 0.6f}, true);
  ASSERT_EQ(crowd().memberCount(), 10u);
  pf::GameObject& pad = scene.createObject("JumpPad");
  pf::GameObject& trigger = scene.createObject("Trigger", &pad);
  auto& box = trigger.addComponent<pf::BoxCollider>();
  box.size = {14, 1.5f, 4};
  box.isTrigger = true;
  trigger.addComponent<JumperTrigger>();
  step();
  int jumping = 0;
  for (pf::GameObject* m : crowd().AlliesCrowd()) jumping += m->getComponent<AllyJumping>()->isJumping ? 1 : 0;
  EXPECT_EQ(jumping, 10);
  EXPECT_EQ(heard("Jump"), 1);
}

TEST_F(CrowdScene, BoostCountsFromTheLastMemberToCrossThePad) {
  character({0, 0, -2}, true);  // reaches the pad later
  pf::GameObject& pad = scene.createObject("BoostPad");
  pad.transform().setPosition({0, 0, 1.2f});
  // Created before the trigger, which makes it child 0, the one expected to be hidden once the
  // boost begins.
  scene.createObject("Arrows", &pad);
  pf::GameObject& trigger = scene.createObject("Trigger", &pad);
  auto& box = trigger.addComponent<pf::BoxCollider>();
  box.size = {14, 1.5f, 1};
  box.isTrigger = true;
  trigger.addComponent<BoostingTrigger>();
  game->gameMaster->ClickToStartGame();
  runner.pressAt(runner.frame() + 1, {270, 480});
  runner.runUntil([&] { return game->movement->Boosting(); }, 60);
  ASSERT_TRUE(game->movement->Boosting());
  EXPECT_FALSE(pad.child(0)->activeSelf());
  // The second member crosses a few frames later and restarts the clock.
  runner.runUntil([&] { return heard("Boost") == 2; }, 60);
  const int64_t lastCross = runner.frame();
  // 60 * 42 / 10 is 252 frames, or 4.2 s. Stopping four frames short shows the boost still
  // running, and the wait below then finds its end within three frames of 252.
  runner.runFrames(60 * 42 / 10 - 4);
  EXPECT_TRUE(game->movement->Boosting());
  runner.runUntil([&] { return !game->movement->Boosting(); }, 20);
  EXPECT_NEAR(static_cast<double>(runner.frame() - lastCross), 4.2 * 60, 3.0);
}

}  // namespace
