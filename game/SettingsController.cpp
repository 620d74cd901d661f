/*
 * Runs the settings panel: each time it opens, its buttons are wired, the two switches are read
 * from the store and their pictures drawn. A tap flips the flag, writes it back and redraws, so
 * flag, stored value and picture move together. Closing and rating are handed to callbacks set
 * from outside.
 */
#include "game/SettingsController.h"

#include "game/ButtonController.h"
#include "game/GameMaster.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UIImage.h"
#include "progression/Language.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <algorithm>

// Replaces the button's action, so wiring again on every opening leaves one action per button. A
// button without a ButtonController is passed over.
void SettingsController::bind(pf::ObjectRef button, std::function<void()> fn) {
  if (pf::GameObject* o = scene().get(button))
    if (auto* b = o->getComponent<ButtonController>()) b->CallFunc = std::move(fn);
}

void SettingsController::onEnable() {
  pf::ui::scaleIn(gameObject(), OPEN_SEC, pf::Ease::InQuart);
  bind(soundButton, [this] { SettingMusic(); });
  bind(vibrationButton, [this] { SettingVibration(); });
  bind(rattingButton, [this] { Ratting(); });
  bind(languageButton, [this] { SwitchLanguage(); });
  bind(closeButton, [this] {
    if (onClose) onClose();
  });
  isTurnMusicOn = PlayerPrefsUtil::MusicSetting() == 0;
  // With nothing stored yet, the default of 1 makes vibration start switched on.
  isTurnVibrationOn = pf::store().getInt(StoreKeys::key_config_vibrate, 1) == 1;
  showState();
  if (GameMaster* gm = GameMaster::Instance) gm->isTurnOnAudio = isTurnMusicOn;
}

void SettingsController::showState() {
  auto show = [this](pf::ObjectRef r, const std::string& sprite) {
    if (pf::GameObject* o = scene().get(r))
      if (auto* img = o->getComponent<pf::UIImage>()) img->sprite = sprite;
  };
  show(soundButton, soundSpr[isTurnMusicOn ? 1 : 0]);
  show(vibrationButton, vibrateSpr[isTurnVibrationOn ? 1 : 0]);
}

void SettingsController::SettingMusic() {
  isTurnMusicOn = !isTurnMusicOn;
  // The stored value is inverted against the flag: music on is written as 0.
  PlayerPrefsUtil::MusicSetting(isTurnMusicOn ? 0 : 1);
  showState();
  if (GameMaster* gm = GameMaster::Instance) {
    if (pf::GameObject* music = scene().get(gm->bgMusic)) music->setActive(isTurnMusicOn);
    gm->isTurnOnAudio = isTurnMusicOn;
  }
}

void SettingsController::SettingVibration() {
  isTurnVibrationOn = !isTurnVibrationOn;
  pf::store().setInt(StoreKeys::key_config_vibrate, isTurnVibrationOn ? 1 : 0);
  showState();
}

void SettingsController::Ratting() {
  if (onRate)
    onRate();
  else
    pf::log::info("settings: no rating page on this platform");
}

void SettingsController::SwitchLanguage() {
  LanguageTable& table = languages();
  const std::vector<std::string> codes = table.codes();
  if (codes.size() < 2) return;
  auto it = std::find(codes.begin(), codes.end(), table.currentCode());
  // With three codes and the last one current, (2 + 1) % 3 gives 0, the first again. A current
  // code that is not in the list also leads to the first.
  const size_t next = it == codes.end() ? 0 : (static_cast<size_t>(it - codes.begin()) + 1) % codes.size();
  table.setLanguage(codes[next]);
}
