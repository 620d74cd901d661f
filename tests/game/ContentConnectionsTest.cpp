// Behaviours the scene and its templates must put to use: the background music, the boost's
// speed streaks, the coins that fly to the counter and the boss's landing splash.
#include "GameSceneFixture.h"
#include "crowd/EndGameBattle.h"
#include "crowd/KingDeathFX.h"
#include "crowd/TriggerBloodFX.h"
#include "game/ItemToUI.h"
#include "game/SettingsController.h"
#include "game/Utilities.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "platform/template/Instantiate.h"
#include "progression/PlayerPrefsUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(BackgroundMusic, LoopsWhileMusicIsOnAndStopsWhenItIsTurnedOff) {
  GameScene g;
  g.runner.runFrames(1);
  ASSERT_NE(g.music, nullptr);
  auto* source = g.music->getComponent<pf::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->isPlaying());
  ASSERT_EQ(g.heard("BgMusic"), 1u);
  bool looped = false;
  // The && binds before the |=, so one play that has both the right clip and the loop flag is
  // enough, and later plays cannot clear the result.
  for (const auto& p : g.audio.plays()) looped |= p.clip == "BgMusic" && p.loop;
  EXPECT_TRUE(looped);

  // The settings switch stops it and starts it again.
  g.runner.scene().get(g.ui->settingOption)->setActive(true);
  auto* settings = g.runner.scene().get(g.ui->settingOption)->getComponent<SettingsController>();
  // SettingMusic is a toggle: the first call turns the music off and the second turns it on.
  // Turning it on counts as a new play of the clip, hence two plays heard at the end.
  settings->SettingMusic();
  EXPECT_FALSE(source->isPlaying());
  settings->SettingMusic();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(g.heard("BgMusic"), 2u);
}

TEST(BackgroundMusic, StaysSilentWhenTheStoredSettingIsOff) {
  GameScene g;
  // 1 is the stored value for off. It is written before the first frame because that is when the
  // setting is read.
  PlayerPrefsUtil::MusicSetting(1);
  g.runner.runFrames(2);
  EXPECT_EQ(g.heard("BgMusic"), 0u);
}

TEST(SpeedWarp, TheBoostShowsItsStreaksForTheBoostAndHidesThemAfter) {
  GameScene g;
  g.runner.runFrames(1);
  ASSERT_FALSE(g.movement->speedWarpFX.empty());
  pf::GameObject* fx = g.obj(g.movement->speedWarpFX.front());
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_NE(fx->getComponent<pf::ParticleSystem>(), nullptr);
  g.movement->StartBoosting();
  EXPECT_TRUE(fx->activeSelf());
  // The cast drops any fraction of a frame, and five extra frames carry the run past the end of
  // the boost.
  g.runner.runFrames(static_cast<int>(Utilities::BOOSTING_DURATION * 60.0f) + 5);
  EXPECT_FALSE(fx->activeSelf());
}

TEST(CoinsToCounter, GoldGainedSinceTheLastMenuFliesToTheCounter) {
  GameScene g;
  g.runner.runFrames(1);  // the first menu: nothing gained yet
  pf::GameObject* menu = g.obj(g.ui->menuUI);
  ASSERT_NE(menu, nullptr);
  auto flying = [&] {
    int n = 0;
    // Only direct children of the menu that carry an ItemToUI count as flying, so coins parented
    // elsewhere would be missed.
    for (int i = 0; i < static_cast<int>(menu->childCount()); ++i) n += menu->child(i)->getComponent<ItemToUI>() ? 1 : 0;
    return n;
  };
  // Two more frames without a gain fix the baseline at zero, so the coins counted later come from
  // the gold added below.
  g.runner.runFrames(2);
  EXPECT_EQ(flying(), 0);
  // 320 gold makes 320 / 100 = 3 coins; the remaining 20 make none. The coins start when the menu
  // is opened again, not when the gold is added.
  GameRes::AddGold(320, "Test", false, 0.0f);
  g.ui->OpenMenuUI();
  g.runner.runFrames(30);  // all three on their way (one per 100 gold), none arrived yet
  EXPECT_EQ(flying(), 3);
  g.runner.runFrames(90);
  EXPECT_EQ(flying(), 0);  // each goes when it reaches the counter
}

TEST(BossSplash, TheArenasBossSplashesOnThePlanesGround) {
  // With no level laid, the arena and plane made here are the only ones in the scene.
  GameScene g({.buildLevel = false});
  pf::Scene& s = g.runner.scene();
  pf::GameObject* arena = pf::instantiate(s, "BattleEndGame");
  ASSERT_NE(arena, nullptr);
  pf::GameObject* boss = nullptr;
  for (int i = 0; i < static_cast<int>(arena->childCount()); ++i)
    if (arena->child(i)->name == "Boss") boss = arena->child(i);
  ASSERT_NE(boss, nullptr);
  auto* splash = boss->getComponent<TriggerBloodFX>();
  ASSERT_NE(splash, nullptr);
  // A null here would mean that the template named by the component was not found, and the boss
  // would land without a splash.
  EXPECT_NE(splash->bloodFxTemplate.resolved, nullptr);

  pf::GameObject* plane = pf::instantiate(s, "ScorePlane");
  ASSERT_NE(plane, nullptr);
  // A child counts only with both the tag and a collider: without either one it is no ground for
  // the splash. Exactly one is expected.
  int grounds = 0;
  for (int i = 0; i < static_cast<int>(plane->childCount()); ++i)
    if (plane->child(i)->compareTag("BloodCollision") && plane->child(i)->getComponent<pf::Collider>()) ++grounds;
  EXPECT_EQ(grounds, 1);
}

TEST(KingPiece, TheBeatenBossThrowsAPieceThatSplashesOnceWhereItLandsOnAPlane) {
  GameScene g({.buildLevel = false});
  pf::Scene& s = g.runner.scene();
  pf::GameObject* arena = pf::instantiate(s, "BattleEndGame");
  ASSERT_NE(arena, nullptr);
  auto* battle = arena->getComponent<EndGameBattle>();
  ASSERT_NE(battle, nullptr);
  ASSERT_NE(battle->kingDeathFxTemplate.resolved, nullptr);  // what the boss's defeat throws

  ASSERT_NE(pf::instantiate(s, "ScorePlane"), nullptr);
  pf::InstantiateOptions at;
  // The piece starts six units above the origin and five behind it. A crown that ends at z > 0 has
  // therefore travelled more than five units forward, not just dropped.
  at.position = {0.0f, 6.0f, -5.0f};
  pf::GameObject& fx = pf::instantiate(s, *battle->kingDeathFxTemplate.resolved, at);
  auto* king = fx.getComponent<KingDeathFX>();
  ASSERT_NE(king, nullptr);
  // The crown is reached by position, as the first child of the first child, so reordering the
  // template's children breaks this test.
  pf::GameObject* crown = fx.child(0)->child(0);
  g.runner.runFrames(150);  // thrown up and forward, down onto the plane
  EXPECT_EQ(king->playedTimes, 1);
  EXPECT_GT(crown->transform().position().z, 0.0f);
  int splashes = 0;
  // Only root objects are searched, so the splash must be created outside the thrown piece. One
  // splash together with playedTimes of 1 shows that further contacts add nothing.
  for (pf::GameObject* o : s.roots()) splashes += o->name == "CharacterDeathFX" ? 1 : 0;
  EXPECT_EQ(splashes, 1);
}

}  // namespace
