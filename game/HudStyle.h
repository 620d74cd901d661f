#pragma once
// The HUD's look, authored in code: the game's rounded buttons, dark pills, the coin counter,
// the key slots and the run progress bar with the level numbers at its ends. Pictures are the
// rasterised SVGs in assets/UI; sizes are canvas pixels of the 1080x1920 layout.
#include "progression/Language.h"

#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace pf {
class GameObject;
class UIImage;
class UIText;
}  // namespace pf

namespace hud {

enum class ButtonColor { Green, Orange, Blue, Purple, Grey };
const char* buttonSprite(ButtonColor color);

// A picture drawn nine-sliced, so its round corners stay round at any size.
pf::UIImage& addSliced(pf::GameObject& o, const char* sprite, float cornerCanvasPx);
pf::GameObject& addPicture(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                           const char* sprite);
// White bold-looking text with a shadow that shrinks to fit its box.
pf::UIText& addText(pf::GameObject& o, float fontSize, glm::vec4 color = glm::vec4(1.0f));

struct ButtonDef {
  const char* name = "Button";
  glm::vec2 anchor{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{480.0f, 170.0f};
  ButtonColor color = ButtonColor::Green;
  LangText label{};            // empty key: no label
  const char* icon = nullptr;  // picture left of the label (or centred without a label)
  float fontSize = 66.0f;
};
// A large rounded button; its label is the child "Label" (a LocalizedText).
pf::GameObject& addButton(pf::GameObject& parent, const ButtonDef& def);

// The gold counter: a dark pill with the coin picture; the number is the child "CoinText".
pf::GameObject& addCoinCounter(pf::GameObject& parent, glm::vec2 anchor, glm::vec2 pos);
// Three key slots in a row (children "Key0".."Key2", pictures Key / KeyEmpty).
pf::GameObject& addKeySlots(pf::GameObject& parent, glm::vec2 anchor, glm::vec2 pos);
// The run progress bar: child 0 is the fill the game master drives; level badges at both ends.
pf::GameObject& addProgressBar(pf::GameObject& parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size);

}  // namespace hud

// Shows the gold balance on the UIText of its object and follows every change of it. The
// subscription ends when the counter is destroyed or its scene closes (which runs no
// lifecycle calls), so a later gold change never reaches a freed counter.
class CoinCounter : public pf::Component {
public:
  void awake() override;
  void onEnable() override;
  void onDestroy() override;

private:
  void show(int balance);
  uint64_t token_ = 0;
};

// The numbers at the ends of the progress bar: the current level and the next one.
class LevelBarLabels : public pf::Component {
public:
  pf::ObjectRef from, to;  // objects with a UIText
  void refresh();
  void onEnable() override { refresh(); }
};
