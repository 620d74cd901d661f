#pragma once
// BattlePanel: the HUD of the end battle: the attack button (a plain UI button named
// "AttackButton", so a finger or the automatic player taps it like any other), the fighter's
// and the boss's health bars (filled images) and the "tap to punch" hint. The battle binds the
// button and fills the bars; the HUD controller shows and hides the panel.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

namespace pf {
class UIButton;
class UIImage;
}  // namespace pf

class BattlePanel : public pf::Component {
public:
  static inline BattlePanel* Instance = nullptr;
  static constexpr const char* ATTACK_BUTTON_NAME = "AttackButton";

  pf::Ref<pf::UIButton> attackBtn;
  pf::Ref<pf::UIImage> playerHPBar;  // the fill of the fighter's bar
  pf::Ref<pf::UIImage> enemyHPBar;   // the fill of the boss's bar
  pf::ObjectRef tutorial;

  void showTutorial(bool shown);

  void awake() override;
  void onDestroy() override;
};
