// Pickups on the track, from their real templates: each kind pays once, to the right place,
// whoever touches it first.
#include "CrowdSceneSupport.h"

#include "crowd/ItemPickUp.h"
#include "game/GameMaster.h"
#include "game/level/LevelController.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

namespace {

using crowdtest::CrowdScene;

// Without a parent the position is in scene coordinates. The result of instantiate() is
// dereferenced, so path has to name an existing template.
pf::GameObject& place(pf::Scene& scene, const char* path, glm::vec3 at) {
  pf::InstantiateOptions o;
  o.position = at;
  return *pf::instantiate(scene, path, o);
}

TEST_F(CrowdScene, EachPickupPaysOnceAndLeavesAsItsKindSays) {
  struct Case {
    const char* path;
    const char* rootName;
    // What one pickup must add, however many members touch it; removed says whether the object
    // itself goes or only its Mesh and Glow are hidden, as for the sword.
    int gold, keys, gift;
    const char* sound;  // nullptr: silent
    bool removed;
  };
  const Case cases[] = {
      {"Pickups/CoinItem", "CoinItem", 1, 0, 0, "CoinUP", true},
      {"Pickups/KeyItem", "KeyItem", 0, 1, 0, "KeyUP", true},
      {"Pickups/GiftItem", "GiftItem", 0, 0, 1, "SurpriseBoxUP", true},
      {"Pickups/SwordItem", "SwordItem", 0, 0, 0, nullptr, false},
  };
  ASSERT_NE(PlayerStats::Instance, nullptr);
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The gift count is reset, so c.gift is compared directly; gold and keys add up over the cases
    // and are compared by difference.
    PlayerStats::Instance->currentSurpriseGift = 0;
    const int gold = GameRes::Gold(), keys = PlayerPrefsUtil::CurrentKeyPlayer();
    // Five members around the pickup: every one touches it in the same step.
    z += 20.0f;
    hero().transform().setPosition({0, 0, z});
    for (float x : {-0.6f, 0.6f}) character({x, 0, z + 0.3f}, true);
    pf::GameObject& item = place(scene, c.path, {0, 0, z});
    ItemPickUp* pickup = item.getComponent<ItemPickUp>();
    ASSERT_NE(pickup, nullptr);
    const int sounds = c.sound ? heard(c.sound) : 0;
    step();
    EXPECT_TRUE(pickup->hasEnter);
    EXPECT_FALSE(item.find("Mesh")->activeSelf());
    EXPECT_FALSE(item.find("Glow")->activeSelf());
    EXPECT_EQ(GameRes::Gold() - gold, c.gold);
    EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer() - keys, c.keys);
    EXPECT_EQ(PlayerStats::Instance->currentSurpriseGift, c.gift);
    if (c.sound) {
      EXPECT_EQ(heard(c.sound) - sounds, 1);
    }
    runner.runFrames(60);  // the 1 s removal
    // A removed item is gone by now, so the check counts objects by name and no longer touches
    // item or pickup.
    EXPECT_EQ(named(c.rootName), c.removed ? 0 : 1);
  }
  // Over the whole test: this catches a pickup that plays another kind's sound or a sword that
  // isn't silent, which the per-case counts let through.
  EXPECT_EQ(heard("CoinUP") + heard("KeyUP") + heard("SurpriseBoxUP"), 3);
}

TEST_F(CrowdScene, ANeutralStandingOnAPickupTakesIt) {
  const int gold = GameRes::Gold();
  character({4, 0, 30}, false);
  place(scene, "Pickups/CoinItem", {4, 0, 30});
  step();
  EXPECT_EQ(GameRes::Gold() - gold, 1);
}

TEST_F(CrowdScene, APickupNobodyTouchesStays) {
  pf::GameObject& item = place(scene, "Pickups/KeyItem", {0, 0, 40});
  step();
  EXPECT_FALSE(item.getComponent<ItemPickUp>()->hasEnter);
  EXPECT_TRUE(item.find("Mesh")->activeSelf());
  EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 0);
}

}  // namespace

namespace {

// On a laid level: three builds without a pickup make the next one certain, and a crowd that
// runs straight down the middle collects what was placed on the first anchored module.
TEST(PickupOnTheTrack, TheRunningCrowdCollectsTheKeyOrGiftTheTrackWasGiven) {
  // Store and audio are installed as plain pointers, so they are declared outside the inner block
  // to outlive the game and the runner, and are taken out again at the end.
  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  pf::setStore(&store);
  pf::setAudioBackend(&audio);
  GameRes::Level(12);
  PlayerPrefsUtil::countKeyGift(3);
  {
    pf::HeadlessRunner runner({.seed = 5});
    auto game = buildGameScene(runner.scene());
    runner.runFrames(2);
    ASSERT_NE(game->level, nullptr);
    ASSERT_FALSE(game->level->placedPickups.empty());
    const PlacedPickup first = game->level->placedPickups.front();
    game->gameMaster->ClickToStartGame();
    runner.pressAt(runner.frame() + 1, {270, 480});
    auto taken = [&] {
      return PlayerPrefsUtil::CurrentKeyPlayer() > 0 || (PlayerStats::Instance && PlayerStats::Instance->currentSurpriseGift == 1);
    };
    // Ends the wait once the crowd is 2 units past the pickup, so a miss fails there instead of
    // using up all 3600 frames.
    auto passed = [&] {
      pf::GameObject* c = game->crowd->CenterChar();
      return c && c->transform().position().z > first.position.z + 2.0f;
    };
    runner.runUntil([&] { return taken() || passed(); }, 60 * 60);
    EXPECT_TRUE(taken()) << "the " << first.type << " at z " << first.position.z << " was not collected";
    // taken() accepts any number of keys, so a key paid twice is only caught here; for a gift it
    // already demands exactly 1.
    if (first.type == "key") {
      EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 1);
    }
    // The game goes before the runner, whose scene it was built in.
    game.reset();
  }
  pf::setAudioBackend(nullptr);
  pf::setStore(nullptr);
}

}  // namespace
