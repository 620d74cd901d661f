/*
 * Builds the HUD widgets from scene objects: the builders add child objects, pictures, texts and
 * behaviour components under a given parent and hand back references to what they made. The larger
 * builders are put together from the small rect, picture and text helpers, and child names and
 * child order are part of the result. Two components keep numbers on screen: CoinCounter is pushed
 * each gold change, while LevelBarLabels reads the level only when refresh runs, so a level change
 * while it stays enabled needs another call.
 */
#include "game/HudStyle.h"

#include "game/ButtonController.h"
#include "game/KeyDisplay.h"
#include "game/LocalizedText.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"

#include <algorithm>
#include <string>

namespace hud {

namespace {

// The sliced pictures are 128 px squares whose corners end 48 px in.
constexpr float kSliceFraction = 48.0f / 128.0f;

pf::GameObject& rect(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

// Fills its parent exactly until the caller sets a sizeDelta; a negative one insets the box, so
// {-16, -16} leaves 8 px free on each side.
pf::GameObject& stretched(pf::GameObject& parent, const char* name) {
  pf::GameObject& o = parent.scene().createObject(name, &parent);
  o.addComponent<pf::UIRect>().stretch();
  return o;
}

}  // namespace

const char* buttonSprite(ButtonColor color) {
  switch (color) {
    case ButtonColor::Green: return "UI/Button_Green";
    case ButtonColor::Orange: return "UI/Button_Orange";
    case ButtonColor::Blue: return "UI/Button_Blue";
    case ButtonColor::Purple: return "UI/Button_Purple";
    case ButtonColor::Grey: return "UI/Button_Grey";
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can still
  // warn about a colour that was not handled.
  return "UI/Button_Green";
}

pf::UIImage& addSliced(pf::GameObject& o, const char* sprite, float cornerCanvasPx) {
  auto& img = o.addComponent<pf::UIImage>();
  img.sprite = sprite;
  img.sliceFraction = kSliceFraction;
  img.sliceCanvasPx = cornerCanvasPx;
  return img;
}

pf::GameObject& addPicture(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                           const char* sprite) {
  pf::GameObject& o = rect(parent, name, anchor, pos, size);
  o.addComponent<pf::UIImage>().sprite = sprite;
  return o;
}

pf::UIText& addText(pf::GameObject& o, float fontSize, glm::vec4 color) {
  auto& t = o.addComponent<pf::UIText>();
  t.fontSize = fontSize;
  t.color = color;
  t.dropShadow = true;
  t.shrinkToFit = true;
  return t;
}

pf::GameObject& addButton(pf::GameObject& parent, const ButtonDef& def) {
  pf::GameObject& b = rect(parent, def.name, def.anchor, def.position, def.size);
  // The corner follows the shorter side, so it stays under half of either dimension: 480x170 gives
  // 51 px.
  addSliced(b, buttonSprite(def.color), 0.3f * std::min(def.size.x, def.size.y));
  auto& button = b.addComponent<ButtonController>();
  // Purple is more than a look: it also makes this an ADs button, so recolouring a button can
  // change its type.
  button.buttonType = def.color == ButtonColor::Purple ? ButtonType::ADs : ButtonType::Normal;
  const bool hasLabel = !def.label.key.empty();
  const float pad = 0.12f * def.size.y;
  float labelLeft = pad;
  if (def.icon) {
    const float side = def.size.y * 0.62f;
    // The icon is anchored to the button's left edge, so half the width centres it when there is
    // no label.
    const glm::vec2 at = hasLabel ? glm::vec2(pad + side * 0.5f, 6.0f) : glm::vec2(def.size.x * 0.5f, 6.0f);
    pf::GameObject& icon = rect(b, "Icon", {0.0f, 0.5f}, at, {side, side});
    icon.addComponent<pf::UIImage>().sprite = def.icon;
    labelLeft = pad + side + pad * 0.5f;
  }
  if (hasLabel) {
    // The label sits a little above the middle: the button's lip takes the bottom.
    pf::GameObject& label = b.scene().createObject("Label", &b);
    // The box runs from labelLeft to one pad short of the right edge. At 480x170 with an icon, pad
    // is 20.4 and labelLeft 136, so the box is 156.4 narrower than the button and moves 57.8
    // right, spanning 136 to 459.6. Without an icon the shift is zero and both margins equal pad.
    auto& r = label.addComponent<pf::UIRect>();
    r.stretch();
    r.anchoredPosition = {0.5f * (labelLeft - pad), 6.0f};
    r.sizeDelta = {-(labelLeft + pad), -0.3f * def.size.y};
    addText(label, def.fontSize);
    label.addComponent<LocalizedText>().set(def.label);
  }
  return b;
}

pf::GameObject& addCoinCounter(pf::GameObject& parent, glm::vec2 anchor, glm::vec2 pos) {
  pf::GameObject& pill = rect(parent, "CoinDisplay", anchor, pos, {360, 110});
  addSliced(pill, "UI/PanelDark", 55.0f);
  pf::GameObject& coin = rect(pill, "Coin", {0.0f, 0.5f}, {30, 0}, {130, 130});
  coin.addComponent<pf::UIImage>().sprite = "UI/Coin";
  coin.tag = "Pos_Coin";  // where reward coins fly to (ItemToUI)
  pf::GameObject& text = stretched(pill, "CoinText");
  auto* r = text.getComponent<pf::UIRect>();
  // Keeps the number clear of the coin: the box spans 110 to 340 of the 360 px pill, while the
  // coin, centred at 30, ends at 95.
  r->anchoredPosition = {45, 0};
  r->sizeDelta = {-130, -20};
  addText(text, 62, {1.0f, 0.93f, 0.55f, 1.0f}).align = pf::UITextAlign::Right;
  text.addComponent<CoinCounter>();
  return pill;
}

pf::GameObject& addKeySlots(pf::GameObject& parent, glm::vec2 anchor, glm::vec2 pos) {
  pf::GameObject& row = rect(parent, "KeysDisplay", anchor, pos, {360, 110});
  addSliced(row, "UI/PanelDark", 55.0f);
  // The layout group places the slots, which is why they are all created at {0, 0}; three of 100
  // px with two gaps of 6 take 312 of the 360 px.
  auto& h = row.addComponent<pf::UIHorizontalLayoutGroup>();
  h.spacing = 6;
  const char* names[3] = {"Key0", "Key1", "Key2"};
  for (const char* n : names) {
    pf::GameObject& slot = rect(row, n, {0.5f, 0.5f}, {0, 0}, {100, 100});
    slot.addComponent<pf::UIImage>().sprite = "UI/KeyEmpty";
    slot.addComponent<KeyDisplay>();
  }
  return row;
}

pf::GameObject& addProgressBar(pf::GameObject& parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  pf::GameObject& bar = rect(parent, "ProcessLevelBar", anchor, pos, size);
  pf::GameObject& fill = stretched(bar, "Fill");  // the first child: the game master fills it
  auto* fr = fill.getComponent<pf::UIRect>();
  fr->sizeDelta = {-16, -16};
  // Half the fill's own height, 16 px less than the bar's, keeps its ends fully round inside the
  // bar.
  addSliced(fill, "UI/BarFill", 0.5f * (size.y - 16)).setFillAmount(0.0f);
  addSliced(bar, "UI/BarBack", 0.5f * size.y);
  // The badges overlap the bar's ends; drawn after it, so on top.
  auto& labels = bar.addComponent<LevelBarLabels>();
  const float side = size.y * 2.1f;
  for (int end = 0; end < 2; ++end) {
    pf::GameObject& badge = addPicture(bar, end == 0 ? "LevelFrom" : "LevelTo", {static_cast<float>(end), 0.5f},
                                       {0, 0}, {side, side}, "UI/Badge");
    pf::GameObject& num = stretched(badge, "Number");
    num.getComponent<pf::UIRect>()->sizeDelta = {-side * 0.3f, -side * 0.3f};
    addText(num, side * 0.5f);
    (end == 0 ? labels.from : labels.to) = num.ref();
  }
  return bar;
}

}  // namespace hud

void CoinCounter::awake() {
  token_ = GameRes::OnAddGold.subscribe([this](int, int balance, float) { show(balance); });
  // The hook copies the token instead of capturing this, because the counter may already be gone
  // when it runs. Nothing removes the hook after onDestroy, so unsubscribe must accept a token it
  // has already dropped.
  scene().addTeardownHook([token = token_] { GameRes::OnAddGold.unsubscribe(token); });
}

// The event reports changes only, so the current balance is read here; otherwise the text would
// stay stale until the next change.
void CoinCounter::onEnable() { show(GameRes::Gold()); }

void CoinCounter::onDestroy() { GameRes::OnAddGold.unsubscribe(token_); }

void CoinCounter::show(int balance) {
  if (auto* text = gameObject().getComponent<pf::UIText>()) text->text = std::to_string(balance);
}

void LevelBarLabels::refresh() {
  const int level = GameRes::Level();
  auto set = [this](pf::ObjectRef r, int n) {
    if (pf::GameObject* o = scene().get(r))
      if (auto* t = o->getComponent<pf::UIText>()) t->text = std::to_string(n);
  };
  set(from, level);
  set(to, level + 1);
}
