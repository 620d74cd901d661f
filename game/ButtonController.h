#pragma once
// ButtonController: the HUD's button. A press bounces it (scale 1.2 over 0.2 s and back); the
// release over it clicks: the platform button's listeners run, then CallFunc, each once per
// tap. An advertisement button (`ADs`) pulses while shown, inviting the tap.
#include "platform/scene/ObjectRef.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"

#include <glm/vec4.hpp>

#include <functional>

enum class ButtonType { Normal = 0, ADs = 1 };

class ButtonController : public pf::UIButton {
public:
  std::function<void()> CallFunc;  // assigned in code
  pf::Ref<pf::UIImage> buttonImage;
  glm::vec4 defaultColor{1.0f};
  glm::vec4 colorChange{0.8f, 0.8f, 0.8f, 1.0f};  // held, not applied
  ButtonType buttonType = ButtonType::Normal;

  static constexpr float PRESS_SCALE = 1.2f;
  static constexpr float PRESS_HALF_SEC = 0.2f;
  static constexpr float PULSE_SCALE = 1.1f;
  static constexpr float PULSE_HALF_SEC = 1.2f;

  void click() override;
  void awake() override;
  void start() override;
  void onDisable() override;

private:
  void bounce();
  void startPulse();
};
