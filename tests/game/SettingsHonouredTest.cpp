// The settings switches take effect on the very next sound, pulse and frame of text, not only
// after a restart.
#include "GameSceneFixture.h"

#include "crowd/AudioManager.h"
#include "crowd/Haptics.h"
#include "game/SettingsController.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIText.h"
#include "progression/Language.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

namespace {

// Opens the settings panel in a whole game scene and checks that each switch acts without a
// reload. Sound and vibration are measured as differences between running counts, so earlier plays
// and pulses do not matter. The language goes last: it is compared through the panel title and the
// stored code, then put back.
TEST(SettingsHonoured, SoundVibrationAndLanguageChangeAtOnce) {
  GameScene g({.buildLevel = false});
  g.runner.runFrames(2);
  g.ui->OpenSettingOptions();
  g.runner.runFrames(40);
  pf::GameObject* panel = g.obj(g.ui->settingOption);
  ASSERT_NE(panel, nullptr);
  SettingsController& settings = *panel->getComponent<SettingsController>();
  ASSERT_NE(AudioManager::Instance, nullptr);

  struct Case {
    bool soundOn;
    bool vibrationOn;
  };
  // Off comes first, so the second case has to bring sound, music and pulses back rather than just
  // find them on.
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.soundOn);
    // Both calls flip the current state, so they are made only when it differs from the wanted
    // one.
    if (settings.isTurnMusicOn != c.soundOn) settings.SettingMusic();
    if (settings.isTurnVibrationOn != c.vibrationOn) settings.SettingVibration();
    const size_t heard = g.heard("Jump");
    AudioManager::Instance->PlayOneShot("Jump", 0.7f);
    g.runner.runFrames(3);
    EXPECT_EQ(g.heard("Jump") - heard, c.soundOn ? 1u : 0u);
    EXPECT_EQ(g.shown(g.gm->bgMusic), c.soundOn);
    const int pulses = haptics::requested(VibrateKind::Vib_Light);
    haptics::Vibrate(VibrateKind::Vib_Light);
    EXPECT_EQ(haptics::requested(VibrateKind::Vib_Light) - pulses, c.vibrationOn ? 1 : 0);
  }

  // Every label follows a language switch on the next frame.
  pf::UIText* title = panel->find("Panel/Title")->getComponent<pf::UIText>();
  // The starting code is kept so that the last step can switch back and show the label following
  // in that direction too.
  const std::string before = languages().currentCode();
  const std::string english = title->text;
  settings.SwitchLanguage();
  g.runner.runFrames(1);
  EXPECT_NE(title->text, english);
  EXPECT_EQ(g.store.getString(StoreKeys::key_config_language, ""), languages().currentCode());
  languages().setLanguage(before);
  g.runner.runFrames(1);
  EXPECT_EQ(title->text, english);
}

}  // namespace
