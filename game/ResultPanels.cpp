/*
 * Builds the win, lose, gift and chest screens and the menu's promotion button, and ties the
 * menu's upgrade buttons to PlayerStats. addResultPanels runs the screen builders in turn; each
 * stores refs to its objects in the panel's own component and in UIController, then leaves its
 * root hidden. installUpgradeButtons instead works on buttons the menu already has, found by path,
 * and gives PlayerStats callbacks that redraw them. Those callbacks look their objects up again at
 * each call, so they can outlast the objects.
 */
#include "game/ResultPanels.h"

#include "game/ButtonController.h"
#include "game/ChestPanel.h"
#include "game/HudStyle.h"
#include "game/LocalizedText.h"
#include "game/RewardPanels.h"
#include "game/UIController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/LanguageKeys.h"
#include "progression/PlayerStats.h"

#include <string>

namespace {

constexpr glm::vec4 kGold{1.0f, 0.86f, 0.25f, 1.0f};
constexpr glm::vec4 kOrange{0.98f, 0.58f, 0.16f, 1.0f};

pf::GameObject& panelBox(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

// A full-screen root that dims the game and takes every tap that misses its buttons.
pf::GameObject& screenRoot(pf::GameObject& safe, const char* name, glm::vec4 dim) {
  pf::GameObject& root = safe.scene().createObject(name, &safe);
  auto& r = root.addComponent<pf::UIRect>();
  r.stretch();
  // Added to the stretched size, this makes the root 300 larger on each side. addChestRoom relies
  // on the figure and takes the same 600 off again.
  r.sizeDelta = {600, 600};  // past the safe area's edges
  r.raycastTarget = true;
  root.addComponent<pf::UIImage>().color = dim;
  return root;
}

// y moves the card from the centre of the screen; it stays 0 for a centred card.
pf::GameObject& card(pf::GameObject& root, glm::vec2 size, float y = 0.0f) {
  pf::GameObject& panel = panelBox(root, "Panel", {0.5f, 0.5f}, {0, y}, size);
  hud::addSliced(panel, "UI/Panel", 90.0f);
  return panel;
}

// y is measured from the card's top edge, so positions inside the card are negative. The
// LocalizedText keeps the title in the player's language.
pf::GameObject& title(pf::GameObject& panel, const LangText& text, float y, glm::vec4 colour) {
  pf::GameObject& t = panelBox(panel, "Title", {0.5f, 1.0f}, {0, y}, {780, 120});
  hud::addText(t, 84, colour);
  t.addComponent<LocalizedText>().set(text);
  return t;
}

// The text is created empty: either the caller adds a LocalizedText, or the panel component writes
// a value through the stored ref.
pf::GameObject& text(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                     float font, glm::vec4 colour = glm::vec4(1.0f)) {
  pf::GameObject& t = panelBox(parent, name, anchor, pos, size);
  hud::addText(t, font, colour);
  return t;
}

// A purple advertisement button: the video icon and a text child "Amount" (or a label).
pf::GameObject& adButton(pf::GameObject& parent, const char* name, glm::vec2 pos, const LangText& label,
                         pf::ObjectRef* amount = nullptr) {
  // A non-null amount selects the second layout: addButton is then given no icon, and the picture
  // and number are placed by hand below. Without it, addButton arranges icon and label itself.
  pf::GameObject& b = hud::addButton(parent, {.name = name, .anchor = {0.5f, 0.0f}, .position = pos,
                                              .size = {620, 180}, .color = hud::ButtonColor::Purple,
                                              .label = label, .icon = amount ? nullptr : "UI/Video",
                                              .fontSize = 70});
  // The ref of the number goes back through the pointer, so the caller's panel component can write
  // the amount while the function still returns the button.
  if (amount) {
    // The video icon at the left, the amount beside it.
    hud::addPicture(b, "Icon", {0.0f, 0.5f}, {100, 6}, {112, 112}, "UI/Video");
    pf::GameObject& t = panelBox(b, "Amount", {0.5f, 0.5f}, {60, 6}, {400, 120});
    hud::addText(t, 80);
    *amount = t.ref();
  }
  return b;
}

pf::GameObject& wideButton(pf::GameObject& parent, const char* name, glm::vec2 pos, hud::ButtonColor colour,
                           const LangText& label) {
  return hud::addButton(parent, {.name = name, .anchor = {0.5f, 0.0f}, .position = pos, .size = {560, 170},
                                 .color = colour, .label = label, .fontSize = 72});
}

void confetti(pf::GameObject& parent) {
  pf::InstantiateOptions at;
  at.parent = &parent;
  pf::instantiate(parent.scene(), "Effects/UIConfetti", at);
}

// ---- End panel ----
void addWinPanel(pf::GameObject& safe, UIController& ui) {
  pf::GameObject& root = screenRoot(safe, "WinPanel", {0.02f, 0.04f, 0.12f, 0.6f});
  pf::GameObject& panel = card(root, {920, 1180});
  // CheckReward sits on the root and receives the refs of everything it changes; the objects
  // without a ref, such as the big coin, move and hide with their parents.
  auto& check = root.addComponent<CheckReward>();
  // First in the card, so the confetti falls behind every text and button (a win only).
  confetti(panelBox(panel, "Confetti", {0.5f, 1.0f}, {0, -120}, {780, 120}));
  pf::GameObject& winTitle = title(panel, LangKeys::levelComplete, -120, kGold);
  check.winTitle = winTitle.ref();
  // The level's gold, counted down into the total and then put away (a zero says nothing).
  // A column that closes up when one of the two is put away.
  pf::GameObject& amounts = panelBox(panel, "Amounts", {0.5f, 1.0f}, {0, -435}, {720, 400});
  // Two rows take 160 + 50 + 160 = 370 of the 400 height. With centred alignment a single
  // remaining row moves to the middle. The number and its coin share one row object, so both leave
  // together when that row is hidden.
  auto& column = amounts.addComponent<pf::UIGridLayoutGroup>();
  column.cellSize = {720, 160};
  column.spacing = {0, 50};
  column.constraintCount = 1;
  column.childAlignment = {0.5f, 0.5f};
  pf::GameObject& row = panelBox(amounts, "BonusRow", {0.5f, 0.5f}, {0, 0}, {720, 160});
  hud::addPicture(row, "CoinBig", {0.5f, 0.5f}, {-170, 0}, {170, 170}, "UI/Coin");
  check.bonusCoinDisplay = text(row, "BonusCoin", {0.5f, 0.5f}, {90, 0}, {380, 150}, 110, kGold).ref();
  pf::GameObject& totalPlate = panelBox(amounts, "TotalPlate", {0.5f, 0.5f}, {0, 0}, {720, 160});
  hud::addSliced(totalPlate, "UI/PanelDark", 60.0f);
  pf::GameObject& totalLabel = text(totalPlate, "TotalLabel", {0.0f, 0.5f}, {170, 0}, {280, 100}, 60);
  totalLabel.addComponent<LocalizedText>().set(LangKeys::total);
  hud::addPicture(totalPlate, "Coin", {0.5f, 0.5f}, {30, 0}, {90, 90}, "UI/Coin");
  check.totalCoinDisplay = text(totalPlate, "TotalCoin", {1.0f, 0.5f}, {-150, 0}, {260, 110}, 76).ref();
  // The label is empty because the button shows an amount; adButton fills check.adAmountText with
  // the ref of that text.
  check.watchAdsButton = adButton(panel, "WatchAds", {0, 400}, LangText{}, &check.adAmountText).ref();
  // Continue and Skip lie at the same spot, so only one of them may be visible at a time. The gift
  // panels and the chest room place theirs in the same way.
  check.continueButton = wideButton(panel, "Continue", {0, 160}, hud::ButtonColor::Green, LangKeys::continueText).ref();
  check.skipButton = wideButton(panel, "Skip", {0, 160}, hud::ButtonColor::Grey, LangKeys::nothanks).ref();
  ui.winPanel = root.ref();
  // These two buttons get their own fields in UIController, unlike the exits of the other panels,
  // which are added to its lists of back-to-menu buttons. CheckReward and the controller hold refs
  // to the same objects.
  ui.continueBtn = check.continueButton;
  ui.noThanksBtn = check.skipButton;
  root.setActive(false);
}

// ---- Lose panel ----
void addLosePanel(pf::GameObject& safe, UIController& ui) {
  pf::GameObject& root = screenRoot(safe, "LosePanel", {0.1f, 0.02f, 0.04f, 0.6f});
  root.addComponent<pf::UICanvasGroup>();
  pf::GameObject& panel = card(root, {880, 960});
  // LosePanel gets the coin icon, the bonus and the total, but not the try-again button, which is
  // known only to UIController.
  auto& lose = root.addComponent<LosePanel>();
  title(panel, LangKeys::levelFailed, -120, {1.0f, 0.42f, 0.32f, 1.0f});
  // A column that closes up once the consolation has counted into the total.
  pf::GameObject& amounts = panelBox(panel, "Amounts", {0.5f, 1.0f}, {0, -420}, {700, 360});
  auto& column = amounts.addComponent<pf::UIGridLayoutGroup>();
  // Two rows take 150 + 50 + 150 = 350 of the 360 height.
  column.cellSize = {700, 150};
  column.spacing = {0, 50};
  column.constraintCount = 1;
  column.childAlignment = {0.5f, 0.5f};
  pf::GameObject& row = panelBox(amounts, "BonusRow", {0.5f, 0.5f}, {0, 0}, {700, 150});
  // Kept as a ref of its own, apart from the number beside it, so LosePanel can address the coin
  // picture alone.
  lose.iconBonus = hud::addPicture(row, "Coin", {0.5f, 0.5f}, {-150, 0}, {140, 140}, "UI/Coin").ref();
  lose.bonusCoinsText = text(row, "BonusCoins", {0.5f, 0.5f}, {90, 0}, {320, 140}, 100, kGold).ref();
  pf::GameObject& totalPlate = panelBox(amounts, "TotalPlate", {0.5f, 0.5f}, {0, 0}, {700, 150});
  hud::addSliced(totalPlate, "UI/PanelDark", 60.0f);
  text(totalPlate, "TotalLabel", {0.0f, 0.5f}, {170, 0}, {280, 100}, 60).addComponent<LocalizedText>().set(LangKeys::total);
  hud::addPicture(totalPlate, "Coin", {0.5f, 0.5f}, {30, 0}, {90, 90}, "UI/Coin");
  lose.totalCoinsText = text(totalPlate, "TotalCoins", {1.0f, 0.5f}, {-150, 0}, {260, 110}, 76).ref();
  pf::GameObject& again = wideButton(panel, "TryAgain", {0, 150}, hud::ButtonColor::Orange, LangKeys::tryAgain);
  // The button joins a list instead of taking a field, because the gift panels add their exits to
  // the same one.
  ui.backToMenuButtonWithCheck.push_back(again.ref());
  ui.losePanel = root.ref();
  root.setActive(false);
}

// ---- Bonus gift ----
void addBonusGift(pf::GameObject& safe, UIController& ui) {
  pf::GameObject& root = screenRoot(safe, "BonusGiftPanel", {0.02f, 0.04f, 0.12f, 0.6f});
  pf::GameObject& panel = card(root, {920, 1240});
  auto& gift = root.addComponent<BonusGiftPanel>();
  title(panel, LangKeys::bonusGift, -120, kOrange);
  pf::GameObject& frame = panelBox(panel, "GiftFrame", {0.5f, 1.0f}, {0, -420}, {380, 380});
  hud::addSliced(frame, "UI/PanelDark", 80.0f);
  hud::addPicture(frame, "Glow", {0.5f, 0.5f}, {0, 0}, {360, 360}, "UI/Sparkle");
  gift.giftIcon = hud::addPicture(frame, "GiftIcon", {0.5f, 0.5f}, {0, 0}, {300, 300}, "UI/Gift").ref();
  // The fill is 684 by 64 inside 700 by 80, which leaves a rim of 8 on every side. It is added
  // before the percentage so that the text lies on top of it.
  pf::GameObject& bar = panelBox(panel, "ProcessItem", {0.5f, 1.0f}, {0, -700}, {700, 80});
  hud::addSliced(bar, "UI/BarBack", 40.0f);
  pf::GameObject& fill = panelBox(bar, "Fill", {0.5f, 0.5f}, {0, 0}, {684, 64});
  hud::addSliced(fill, "UI/BarFill", 32.0f);
  text(bar, "Percent", {0.5f, 0.5f}, {0, 4}, {300, 80}, 56);
  // Only the bar itself is stored; the fill and the percentage have to be reached as its children,
  // so their names and order matter to whoever reads the ref.
  gift.processItem = bar.ref();
  // No amount pointer is passed, so this button carries the translated label and the video icon
  // from addButton.
  gift.watchAdsButton = adButton(panel, "WatchAds", {0, 380}, LangKeys::freeText).ref();
  gift.continueButton = wideButton(panel, "Continue", {0, 150}, hud::ButtonColor::Green, LangKeys::continueText).ref();
  gift.skipButton = wideButton(panel, "Skip", {0, 150}, hud::ButtonColor::Grey, LangKeys::nothanks).ref();
  // An empty 10 by 10 box with no picture: it shows nothing itself and only gives a place at the
  // centre of the card.
  gift.coinEarn = panelBox(panel, "CoinEarn", {0.5f, 0.5f}, {0, 0}, {10, 10}).ref();
  // Both ways out of the panel go into the list, since either of them can be the one on screen.
  ui.backToMenuButtonWithCheck.push_back(gift.continueButton);
  ui.backToMenuButtonWithCheck.push_back(gift.skipButton);
  ui.bonusGiftPanel = root.ref();
  root.setActive(false);
}

// ---- Surprise gift ----
void addSurpriseGift(pf::GameObject& safe, UIController& ui) {
  pf::GameObject& root = screenRoot(safe, "SurpriseGift", {0.02f, 0.04f, 0.12f, 0.6f});
  pf::GameObject& panel = card(root, {920, 1240});
  auto& gift = root.addComponent<SurpriseGiftPanel>();
  title(panel, LangKeys::surpriseGift, -120, kOrange);
  // Glow, gift box, reward text and item frame are all centred 470 below the card's top, one over
  // the other. This builder hides none of them singly, so which of them the player sees is up to
  // SurpriseGiftPanel.
  hud::addPicture(panel, "Glow", {0.5f, 1.0f}, {0, -470}, {520, 520}, "UI/Sparkle");
  pf::GameObject& boxObj = hud::addPicture(panel, "GiftBox", {0.5f, 1.0f}, {0, -470}, {400, 400}, "UI/Gift");
  // The controller is attached to the picture object itself, so the ref in gift.giftBox leads to
  // both the picture and its GiftBoxController.
  boxObj.addComponent<GiftBoxController>();
  gift.giftBox = boxObj.ref();
  gift.textReward = text(panel, "TextReward", {0.5f, 1.0f}, {0, -470}, {700, 180}, 130, kGold).ref();
  pf::GameObject& frame = panelBox(panel, "ItemFrame", {0.5f, 1.0f}, {0, -470}, {380, 380});
  hud::addSliced(frame, "UI/PanelDark", 80.0f);
  // This ref is the picture inside the frame, not the frame: hiding it alone leaves the dark plate
  // behind it visible.
  gift.itemReward = hud::addPicture(frame, "ItemReward", {0.5f, 0.5f}, {0, 0}, {300, 300}, "UI/Gift").ref();
  gift.WatchAds = adButton(panel, "WatchAds", {0, 380}, LangKeys::openText).ref();
  gift.continueButton = wideButton(panel, "Continue", {0, 150}, hud::ButtonColor::Green, LangKeys::continueText).ref();
  gift.skipButton = wideButton(panel, "Skip", {0, 150}, hud::ButtonColor::Grey, LangKeys::nothanks).ref();
  ui.backToMenuButtonWithCheck.push_back(gift.continueButton);
  ui.backToMenuButtonWithCheck.push_back(gift.skipButton);
  ui.surpriseGift = root.ref();
  root.setActive(false);
}

// ---- Chest room ----
pf::GameObject& addChest(pf::GameObject& grid, int i) {
  // Names run from "Chest0" to "Chest8", as i counts from 0.
  const std::string name = "Chest" + std::to_string(i);
  pf::UIRect& r = pf::addUIRect(grid, name.c_str(), {0.5f, 0.5f}, {0, 0}, {260, 260});
  // The rect has no picture of its own, so it is made a tap target explicitly; the whole 260 by
  // 260 area answers, not just the drawn chest.
  r.raycastTarget = true;
  pf::GameObject& c = r.gameObject();
  c.addComponent<ButtonController>();
  auto& chest = c.addComponent<ChestController>();
  hud::addPicture(c, "Model", {0.5f, 0.5f}, {0, 0}, {230, 200}, "UI/Chest");
  hud::addPicture(c, "OpenEffect", {0.5f, 0.5f}, {0, 0}, {280, 280}, "UI/Sparkle");
  pf::GameObject& reward = panelBox(c, "Reward", {0.5f, 0.5f}, {0, 0}, {240, 200});
  hud::addPicture(reward, "Coin", {0.5f, 0.5f}, {0, 40}, {110, 110}, "UI/Coin");
  text(reward, "Amount", {0.5f, 0.5f}, {0, -60}, {240, 80}, 60, kGold);
  // Hiding the parent takes coin and amount out of sight together, and one call on chest.reward
  // brings both back.
  reward.setActive(false);
  pf::GameObject& item = panelBox(c, "Item", {0.5f, 0.5f}, {0, 0}, {220, 220});
  hud::addPicture(item, "Icon", {0.5f, 0.5f}, {0, 0}, {200, 200}, "UI/Gift");
  // ChestController holds only the two containers, so the coin, the amount and the item icon are
  // found below them.
  chest.reward = reward.ref();
  chest.item = item.ref();
  return c;
}

void addChestRoom(pf::GameObject& safe, UIController& ui) {
  pf::GameObject& root = screenRoot(safe, "ChestRewardPanel", {0.08f, 0.12f, 0.3f, 0.96f});
  // As tall as the safe area (the root reaches 300 past each edge) less the banner's room,
  // which the root gives up at its top: the title always sits below the banner.
  pf::GameObject& panel = panelBox(root, "Room", {0.5f, 0.5f}, {0, 0}, {1040, -600});
  // With the anchors opened to 0 and 1, the height of -600 becomes a difference from the parent's
  // height: a root 2400 high gives a room 1800 high. With both anchors left at 0.5 it would be a
  // negative height.
  panel.getComponent<pf::UIRect>()->anchorMin.y = 0.0f;
  panel.getComponent<pf::UIRect>()->anchorMax.y = 1.0f;
  auto& room = root.addComponent<ChestPanelController>();
  title(panel, LangKeys::chestRoom, -90, kGold);
  pf::GameObject& best = panelBox(panel, "BestPrize", {0.5f, 1.0f}, {0, -290}, {560, 200});
  hud::addSliced(best, "UI/PanelDark", 70.0f);
  text(best, "Label", {0.0f, 0.5f}, {180, 0}, {320, 100}, 56).addComponent<LocalizedText>().set(LangKeys::bestPrize);
  room.bestReward = hud::addPicture(best, "Icon", {1.0f, 0.5f}, {-110, 0}, {160, 160}, "UI/Coin").ref();
  // Three cells and two gaps, 3 * 280 + 2 * 30, fill the 900 square exactly in both directions.
  // Nine chests at three per row therefore leave no empty cell, and a tenth would start a row
  // outside the box.
  pf::GameObject& grid = panelBox(panel, "Chests", {0.5f, 0.5f}, {0, -20}, {900, 900});
  auto& layout = grid.addComponent<pf::UIGridLayoutGroup>();
  layout.cellSize = {280, 280};
  layout.spacing = {30, 30};
  layout.constraintCount = 3;
  layout.childAlignment = {0.5f, 0.5f};
  for (int i = 0; i < 9; ++i) addChest(grid, i);
  // Stores the grid and not the chests one by one; they are its children, in the order in which
  // the loop added them.
  room.chests = grid.ref();
  // The key slots and the more-keys button share the place 330 above the bottom, so they must take
  // turns on screen.
  room.keysDisplay = hud::addKeySlots(panel, {0.5f, 0.0f}, {0, 330}).ref();
  room.getMoreKeysButton = adButton(panel, "GetMoreKeys", {0, 330}, LangKeys::getMoreKeys).ref();
  room.skipButton = wideButton(panel, "Skip", {0, 120}, hud::ButtonColor::Grey, LangKeys::nothanks).ref();
  room.continueButton = wideButton(panel, "Continue", {0, 120}, hud::ButtonColor::Green, LangKeys::continueText).ref();
  // These exits go into backToMenuButton, not into the list with the check that the lose and gift
  // panels use; moving them would change which handling they get from UIController.
  ui.backToMenuButton.push_back(room.skipButton);
  ui.backToMenuButton.push_back(room.continueButton);
  ui.chestRewardPanel = root.ref();
  root.setActive(false);
}

}  // namespace

// The promotion of another app, low on the menu's left: icon (child 0/0) and name (child 1).
void addPromotion(pf::GameObject& safe, UIController& ui) {
  // ui.menuUI has to be set before this runs. If it leads to no object, the promotion is left out
  // and ui.btOtherGame stays as it was.
  pf::GameObject* menu = safe.scene().get(ui.menuUI);
  if (!menu) return;
  // Created without label or icon so that Frame and Name, added in this order, can be children 0
  // and 1.
  pf::GameObject& b = hud::addButton(*menu, {.name = "BtOtherGame", .anchor = {0.0f, 0.5f}, .position = {130, 200},
                                             .size = {200, 240}, .color = hud::ButtonColor::Orange});
  pf::GameObject& frame = panelBox(b, "Frame", {0.5f, 0.5f}, {0, 30}, {130, 130});
  hud::addPicture(frame, "Icon", {0.5f, 0.5f}, {0, 0}, {120, 120}, "UI/Gift");
  text(b, "Name", {0.5f, 0.0f}, {0, 50}, {180, 50}, 34);
  ui.btOtherGame = b.ref();
  b.setActive(false);
}

// The roots become children of the safe area in this order, and a later child is drawn over an
// earlier one, so the chest room would cover the other panels.
void addResultPanels(pf::GameObject& safe, UIController& ui) {
  addPromotion(safe, ui);
  addWinPanel(safe, ui);
  addLosePanel(safe, ui);
  addBonusGift(safe, ui);
  addSurpriseGift(safe, ui);
  addChestRoom(safe, ui);
}

// Meant to run once per menu: a second call would add another hint and another sparkle to the
// buttons. It replaces the CallFunc of each button and both callbacks in stats.links.
void installUpgradeButtons(pf::GameObject& menu, PlayerStats& stats, UIController& ui) {
  struct Row {
    const char* path;
    StatKind kind;
  };
  // Static storage lets the callbacks below walk this table after the function has returned,
  // without capturing it. The paths are relative to the menu object.
  static constexpr Row kRows[] = {{"GroupBtUpdate/UpgradeATK", StatKind::Attack},
                                  {"GroupBtUpdate/UpgradeDEF", StatKind::Defence},
                                  {"GroupBtUpdate/UpgradeCoin", StatKind::CoinHavest}};
  // The button actions keep these handles instead of the reference parameters, and test them
  // before use, so a tap after either object is gone does nothing with it.
  pf::Ref<PlayerStats> self(&stats);
  pf::Ref<UIController> hudRef(&ui);
  for (const Row& row : kRows) {
    // A missing path or a button without a ButtonController only skips its own row; the others are
    // still connected.
    pf::GameObject* b = menu.find(row.path);
    auto* button = b ? b->getComponent<ButtonController>() : nullptr;
    if (!button) continue;
    // The kind is copied so that each action carries its own value.
    const StatKind kind = row.kind;
    button->CallFunc = [self, hudRef, kind] {
      if (PlayerStats* s = self.get()) s->Upgrade(kind);
      // The hint has done its work once an upgrade is bought.
      if (UIController* u = hudRef.get())
        for (pf::ObjectRef r : u->tutorialUpgrade)
          if (pf::GameObject* o = u->scene().get(r)) o->setActive(false);
    };
  }
  // The upgrade hint: a pulsing arrow over the attack button, shown by the menu when due.
  if (pf::GameObject* atk = menu.find(kRows[0].path)) {
    // Placed 70 above the button's top edge with the arrow pointing down at it. Without an attack
    // button there is no hint, and nothing is added to the list.
    pf::GameObject& hint = text(*atk, "TutorialUpgrade", {0.5f, 1.0f}, {0, 70}, {200, 120}, 110, kGold);
    hint.getComponent<pf::UIText>()->text = "\u25BC";
    pf::ui::pulse(hint, 1.2f, 0.4f);
    hint.setActive(false);
    // The upgrade actions above were created earlier but read this list at the time of the tap, so
    // they find the hint although it is added only now.
    ui.tutorialUpgrade.push_back(hint.ref());
  }
  // Each upgrade button's effect: a sparkle over it, hidden until a level is bought.
  for (const Row& row : kRows)
    if (pf::GameObject* b = menu.find(row.path)) {
      // The name must stay "UpgradeFX", since the restart callback finds the effect by the row's
      // path plus that name. It is appended behind the children the button already has, so the
      // child numbers used by the display callback do not shift.
      pf::GameObject& fx = hud::addPicture(*b, "UpgradeFX", {0.5f, 0.5f}, {0, 0}, {300, 300}, "UI/Sparkle");
      fx.setActive(false);
    }
  pf::ObjectRef menuRef = menu.ref();
  pf::Scene* scene = &menu.scene();
  // A level bought (with gold or a video) restarts its stat's effect: off and on again, so a
  // second upgrade in a row sparkles anew; it pops in and leaves by itself.
  stats.links.restartUpgradeFx = [scene, menuRef, hudRef](StatKind kind) {
    pf::GameObject* m = scene->get(menuRef);
    UIController* u = hudRef.get();
    if (!m || !u) return;
    for (const Row& row : kRows) {
      if (row.kind != kind) continue;
      pf::GameObject* fx = m->find(std::string(row.path) + "/UpgradeFX");
      if (!fx) return;
      fx->setActive(false);
      fx->setActive(true);
      pf::ui::scaleIn(*fx, 0.25f);
      const pf::ObjectRef fxRef = fx->ref();
      // The delayed step is started on the controller and looks the effect up again, because the
      // object may have been destroyed in the meantime.
      u->invoke("UpgradeFX", 0.6f, [scene, fxRef] {
        if (pf::GameObject* o = scene->get(fxRef)) o->setActive(false);
      });
    }
  };
  // Redraws the three buttons from the current levels and prices. offered is a StatKind as an
  // integer; a number that matches no row simply means that no upgrade is free.
  stats.links.display = [scene, menuRef](const PlayerStats& s, int offered) {
    pf::GameObject* m = scene->get(menuRef);
    if (!m) return;
    // Read once, so all rows are judged against the same balance.
    const int gold = GameRes::Gold();
    for (const Row& row : kRows) {
      pf::GameObject* b = m->find(row.path);
      // The code below uses children 0 (level), 3 (icon) and 4 (price), so at least five must
      // exist. A button with fewer is left untouched as a whole, which also keeps child(4) in
      // range.
      if (!b || b->childCount() < 5) continue;
      const Stats& st = s.stat(row.kind);
      const bool free = offered == static_cast<int>(row.kind);
      // An exact match is enough: 500 gold affords a price of 500, while 499 does not.
      const bool affordable = gold >= st.goldRequire;
      if (auto* t = b->child(0)->getComponent<pf::UIText>()) t->text = langText(LangKeys::level) + std::to_string(st.level);
      // The icon and the price below change together: a free upgrade shows the video icon with the
      // word for free, a paid one the coin with its price.
      if (auto* icon = b->child(3)->getComponent<pf::UIImage>()) icon->sprite = free ? "UI/Video" : "UI/Coin";
      if (auto* price = b->child(4)->getComponent<pf::UIText>())
        price->text = free ? langText(LangKeys::freeText) : std::to_string(st.goldRequire);
      // Free comes first: the offered button is purple whatever the balance. Otherwise a price of
      // 500 is blue with 500 gold and grey with 300. Only the picture changes; a tap on a grey
      // button still calls Upgrade.
      if (auto* img = b->getComponent<pf::UIImage>())
        img->sprite = free ? hud::buttonSprite(hud::ButtonColor::Purple)
                           : hud::buttonSprite(affordable ? hud::ButtonColor::Blue : hud::ButtonColor::Grey);
    }
  };
}
