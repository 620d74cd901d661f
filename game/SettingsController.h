#pragma once
// SettingsController: the settings panel. Music on or off ("MusicSetting": 0 on, 1 off),
// vibration on or off ("key_config_vibrate": 1 on, 0 off), the store's rating page, and the
// language of the texts (the next language of the table on each tap).
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <array>
#include <functional>
#include <string>

class ButtonController;

class SettingsController : public pf::Component {
public:
  std::array<std::string, 2> vibrateSpr{"UI/Button_Grey", "UI/Button_Green"};  // 0 off, 1 on
  std::array<std::string, 2> soundSpr{"UI/Button_Grey", "UI/Button_Green"};
  pf::ObjectRef soundButton, vibrationButton;  // objects with an image and a ButtonController
  pf::ObjectRef rattingButton, languageButton, closeButton;
  bool isTurnMusicOn = true;
  bool isTurnVibrationOn = true;
  // Opens the store's rating page; the services layer sets it (nothing happens without it).
  std::function<void()> onRate;
  // The close button's action (the menu controller returns to the menu).
  std::function<void()> onClose;

  static constexpr float OPEN_SEC = 0.5f;

  void onEnable() override;
  void SettingMusic();
  void SettingVibration();
  void Ratting();
  void SwitchLanguage();

private:
  void bind(pf::ObjectRef button, std::function<void()> fn);
  void showState();
};
