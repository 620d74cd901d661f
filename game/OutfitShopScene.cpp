// The shop screen's widgets (see addOutfitShop in OutfitShop.h).
#include "game/ButtonController.h"
#include "game/HudStyle.h"
#include "game/OutfitShop.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/LanguageKeys.h"

namespace {

constexpr int kPages = 3, kPerPage = 6, kDefaultItems = 2;

pf::GameObject& box(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

pf::UIText& text(pf::GameObject& o, const char* s, float size, glm::vec4 color = glm::vec4(1.0f)) {
  pf::UIText& t = hud::addText(o, size, color);
  t.text = s;
  return t;
}

// Leaves the tile unnamed and its icon without a picture: OutfitPanel::awake supplies both through
// Init. That numbering follows child order as k does here, so tile k becomes head k, and k itself
// serves only to choose the default tiles.
void addTile(pf::GameObject& page, int k) {
  pf::GameObject& tile = hud::addButton(page, {.name = "Item", .size = {300, 380}, .color = hud::ButtonColor::Blue});
  auto& item = tile.addComponent<ItemOutfit>();
  item.isDefault = k <= kDefaultItems;
  pf::GameObject& icon = box(tile, "Icon", {0.5f, 0.5f}, {0, 40}, {250, 250});
  icon.addComponent<pf::UIImage>();
  item.itemUnlocked = icon.ref();
  pf::GameObject& lock = box(tile, "Lock", {0.5f, 0.5f}, {0, 40}, {130, 130});
  lock.addComponent<pf::UIImage>().sprite = "UI/Lock";
  item.lockItemObj = lock.ref();
  // The frame is 30 units wider and taller than the tile, so a 15 unit border shows around it.
  pf::GameObject& frame = box(tile, "Selected", {0.5f, 0.5f}, {0, 0}, {330, 410});
  frame.addComponent<pf::UIImage>().sprite = "UI/Frame";
  item.selectItemObj = frame.ref();
  // The text is a placeholder until UpdateStatus writes the real label. The coin has to stay the
  // first child of Price, because UpdateStatus switches child 0 off for an owned tile.
  pf::GameObject& price = box(tile, "Price", {0.5f, 0.0f}, {20, 62}, {200, 70});
  text(price, "1000", 54, {1.0f, 0.95f, 0.6f, 1.0f});
  box(price, "Coin", {0.0f, 0.5f}, {-40, 0}, {62, 62}).addComponent<pf::UIImage>().sprite = "UI/Coin";
  item.price = price.ref();
}

}  // namespace

pf::GameObject& addOutfitShop(pf::GameObject& safe) {
  pf::Scene& scene = safe.scene();
  pf::GameObject& root = scene.createObject("OutfitShop", &safe);
  root.addComponent<pf::UIRect>().stretch();
  pf::GameObject& panel = box(root, "Panel", {0.5f, 0.5f}, {0, 0}, {1040, 1600});
  hud::addSliced(panel, "UI/Panel", 90.0f);
  panel.getComponent<pf::UIRect>()->raycastTarget = true;  // a tap on the panel is not a start

  // Tabs: outfits, gold.
  auto& group = root.addComponent<GroupShopTab>();
  pf::GameObject& strip = box(panel, "Tabs", {0.5f, 1.0f}, {0, -110}, {900, 130});
  group.tabSlide = strip.ref();
  pf::GameObject& sections = box(panel, "Sections", {0.5f, 0.5f}, {0, -40}, {1000, 1300});
  const char* tabNames[] = {"OUTFITS", "GOLD"};
  // Tab i and section i are made in the same pass because OnTabSelect uses a tab's place in the
  // strip as the index into pageShops. Another child placed in the strip before a tab would shift
  // that index. The centres at -225 and 225 with a width of 420 leave a gap of 30 between the
  // tabs.
  for (int i = 0; i < 2; ++i) {
    pf::GameObject& tab = hud::addButton(strip, {.name = tabNames[i], .position = {-225.0f + 450.0f * i, 0},
                                                 .size = {420, 120}, .color = hud::ButtonColor::Purple});
    text(box(tab, "Label", {0.5f, 0.5f}, {0, 0}, {400, 100}), tabNames[i], 56);
    pf::GameObject& bg = box(tab, "Underline", {0.5f, 0.5f}, {0, -70}, {300, 12});
    bg.addComponent<pf::UIImage>().sprite = "UI/BarFill";
    auto& b = tab.addComponent<ShopTabButton>();
    b.tabGroup = root.ref();
    b.imageBackGround = bg.ref();
    group.listTabs.push_back(tab.ref());
    group.pageShops.push_back(box(sections, tabNames[i], {0.5f, 0.5f}, {0, 0}, {1000, 1300}).ref());
  }

  // Outfits: pages of tiles inside a masked view, swiped by the SwipeMenu on the view.
  pf::GameObject& outfits = *scene.get(group.pageShops[0]);
  pf::GameObject& view = box(outfits, "View", {0.5f, 0.5f}, {0, 60}, {1000, 860});
  view.addComponent<pf::UIMask>();
  view.getComponent<pf::UIRect>()->raycastTarget = true;  // a swipe between tiles still turns
  // The holder is what SwipeMenu moves; the view stays still and clips it. OutfitPanel::awake
  // spaces the pages 1080 apart, more than the view's 1000, so at rest a neighbouring page lies
  // wholly outside.
  pf::GameObject& holder = box(view, "Holder", {0.5f, 0.5f}, {0, 0}, {1000, 860});
  int k = 0;
  for (int p = 0; p < kPages; ++p) {
    pf::GameObject& page = box(holder, "Page", {0.5f, 0.5f}, {0, 0}, {1000, 860});
    auto& grid = page.addComponent<pf::UIGridLayoutGroup>();
    // Three columns take 3 * 300 + 2 * 24 = 948 of the page's 1000 units, and two rows take 2 *
    // 380 + 40 = 800 of 860. The 30 units left above and below leave room for the equipped frame.
    grid.cellSize = {300, 380};
    grid.spacing = {24, 40};
    grid.constraintCount = 3;
    grid.childAlignment = {0.5f, 0.5f};
    for (int i = 0; i < kPerPage; ++i) addTile(page, ++k);
  }
  auto& swipe = view.addComponent<SwipeMenu>();
  swipe.holder = holder.ref();
  // Bounds currentPage in OnEndDrag, so it has to equal the number of pages built above and dots
  // below.
  swipe.totalPages = kPages;
  pf::GameObject& dots = box(outfits, "Dots", {0.5f, 0.5f}, {0, -430}, {300, 60});
  auto& row = dots.addComponent<pf::UIHorizontalLayoutGroup>();
  row.spacing = 20;
  row.childAlignment = {0.5f, 0.5f};
  // One dot per page, in page order, since RefreshDots lights the child at currentPage - 1.
  for (int p = 0; p < kPages; ++p) box(dots, "Dot", {0.5f, 0.5f}, {0, 0}, {56, 56}).addComponent<pf::UIImage>().sprite = "UI/Dot";
  swipe.dots = dots.ref();

  auto& shop = root.addComponent<OutfitPanel>();
  shop.holder = holder.ref();
  shop.swipeObject = view.ref();

  // Gold: the advertisement offer, its amount on child 0.
  pf::GameObject& gold = *scene.get(group.pageShops[1]);
  pf::GameObject& ad = hud::addButton(gold, {.name = "WatchAd", .position = {0, 100}, .size = {640, 220},
                                             .color = hud::ButtonColor::Green});
  // Created before the video picture so that it is child 0, where OutfitPanel::onEnable writes the
  // amount. The +1000 shown until then equals adCoins(1), 100 * 1 + 900.
  pf::GameObject& amount = box(ad, "Amount", {0.5f, 0.5f}, {60, 0}, {420, 150});
  text(amount, "+1000", 90, {1.0f, 0.95f, 0.6f, 1.0f});
  box(ad, "Video", {0.0f, 0.5f}, {110, 0}, {130, 130}).addComponent<pf::UIImage>().sprite = "UI/Video";
  if (auto* b = ad.getComponent<ButtonController>()) b->buttonType = ButtonType::ADs;
  shop.watchAdbutton = ad.ref();
  box(gold, "Coin", {0.5f, 0.5f}, {0, 330}, {200, 200}).addComponent<pf::UIImage>().sprite = "UI/Coin";

  // The action is bound by the overload that takes the menu; here only the reference is kept, and
  // GroupShopTab hides the button until its reveal delay ends.
  group.backBtn = hud::addButton(panel, {.name = "Back", .anchor = {0.5f, 0.0f}, .position = {0, 110},
                                         .size = {420, 140}, .color = hud::ButtonColor::Grey, .label = LangKeys::continueText})
                      .ref();
  root.setActive(false);
  return root;
}

pf::GameObject& addOutfitShop(pf::GameObject& menu, pf::GameObject& safe, UIController& /*ui*/) {
  pf::GameObject& shop = addOutfitShop(safe);
  pf::GameObject& open = hud::addButton(menu, {.name = "ShopButton", .anchor = {1.0f, 1.0f}, .position = {-100, -250},
                                               .size = {140, 140}, .color = hud::ButtonColor::Orange, .icon = "Skin/Icon/head1"});
  // The click handlers hold references and look the objects up at click time, so one that is gone
  // is skipped. The scene is held as a plain pointer and must outlive both buttons.
  const pf::ObjectRef shopRef = shop.ref(), menuRef = menu.ref();
  pf::Scene* scene = &safe.scene();
  if (auto* b = open.getComponent<ButtonController>())
    b->CallFunc = [scene, shopRef, menuRef] {
      if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::MENU;
      if (pf::GameObject* m = scene->get(menuRef)) m->setActive(false);
      if (pf::GameObject* s = scene->get(shopRef)) s->setActive(true);
    };
  if (auto* group = shop.getComponent<GroupShopTab>())
    if (pf::GameObject* back = scene->get(group->backBtn))
      if (auto* b = back->getComponent<ButtonController>())
        b->CallFunc = [scene, shopRef] {
          if (pf::GameObject* s = scene->get(shopRef)) s->setActive(false);
          if (UIController* u = UIController::Instance) u->BackToMenuUI();
        };
  return shop;
}
